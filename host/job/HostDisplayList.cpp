// Entities arrive as raw pointers because that is the binary contract; the list frees them
// through their destructor slot (DeleteEntity), which runs the component's own deallocation.
#include "host/job/HostDisplayList.h"

namespace vuveza::host {

HostDisplayList::~HostDisplayList() {
    Clear();
}

bool HostDisplayList::ReplaceEntity(ORN_image::iDISPLAY_ENTITY* newEntity,
                                    ORN_image::iDISPLAY_ENTITY* oldEntity) {
    if (refusing_ || (newEntity == nullptr && oldEntity == nullptr))
        return false;
    if (newEntity != nullptr && newEntity != oldEntity && arrivals_.contains(newEntity))
        return false; // taking it twice would destroy it twice
    if (oldEntity == nullptr) {
        // Arrival numbers only grow, so the map's key order is the order of adding, and with it
        // the drawing order.
        entities_.emplace(nextArrival_, newEntity);
        arrivals_.emplace(newEntity, nextArrival_++);
        return true;
    }
    const auto found = arrivals_.find(oldEntity);
    if (found == arrivals_.end())
        return false;
    // The same entity on both sides changes nothing; going on would delete one the list still
    // holds.
    if (newEntity == oldEntity)
        return true;
    const std::uint64_t arrival = found->second;
    arrivals_.erase(found);
    if (newEntity != nullptr) {
        // The newcomer inherits the old number: replacing number 1 among 0, 1 and 2 still draws it
        // second.
        entities_[arrival] = newEntity;
        arrivals_.emplace(newEntity, arrival);
    } else {
        entities_.erase(arrival);
    }
    // Deleted last, when neither map refers to it any more.
    ORN_image::DeleteEntity(oldEntity);
    return true;
}

std::vector<ORN_image::iDISPLAY_ENTITY*> HostDisplayList::Entities() const {
    std::vector<ORN_image::iDISPLAY_ENTITY*> held;
    for (const auto& [arrival, entity] : entities_)
        held.push_back(entity);
    return held;
}

bool HostDisplayList::Draw(HDC dc, const RECT& clip) const {
    bool drawn = true;
    // DrawClipped stands left of the &&, so one failure does not keep later entities from being
    // drawn.
    for (const auto& [arrival, entity] : entities_)
        drawn = entity->DrawClipped(dc, clip, 0) && drawn;
    return drawn;
}

void HostDisplayList::Clear() {
    // The pointers are copied out and both maps emptied first, so the list is already empty while
    // the entities are destroyed.
    const std::vector<ORN_image::iDISPLAY_ENTITY*> held = Entities();
    entities_.clear();
    arrivals_.clear();
    for (auto* entity : held)
        ORN_image::DeleteEntity(entity);
}

} // namespace vuveza::host
