// Entities arrive as raw pointers because that is the binary contract; the list frees them
// through their destructor slot (DeleteEntity), which runs the component's own deallocation.
#include "host/job/HostDisplayList.h"

#include <algorithm>

namespace vuveza::host {

HostDisplayList::~HostDisplayList() {
    Clear();
}

bool HostDisplayList::ReplaceEntity(ORN_image::iDISPLAY_ENTITY* newEntity,
                                    ORN_image::iDISPLAY_ENTITY* oldEntity) {
    if (refusing_ || (newEntity == nullptr && oldEntity == nullptr))
        return false;
    if (newEntity != nullptr && newEntity != oldEntity &&
        std::find(entities_.begin(), entities_.end(), newEntity) != entities_.end())
        return false; // taking it twice would destroy it twice
    if (oldEntity == nullptr) {
        entities_.push_back(newEntity);
        return true;
    }
    const auto found = std::find(entities_.begin(), entities_.end(), oldEntity);
    if (found == entities_.end())
        return false;
    if (newEntity == oldEntity)
        return true;
    if (newEntity != nullptr)
        *found = newEntity;
    else
        entities_.erase(found);
    ORN_image::DeleteEntity(oldEntity);
    return true;
}

bool HostDisplayList::Draw(HDC dc, const RECT& clip) const {
    bool drawn = true;
    for (auto* entity : entities_)
        drawn = entity->DrawClipped(dc, clip, 0) && drawn;
    return drawn;
}

void HostDisplayList::Clear() {
    auto entities = std::move(entities_);
    entities_.clear();
    for (auto* entity : entities)
        ORN_image::DeleteEntity(entity);
}

} // namespace vuveza::host
