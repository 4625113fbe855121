// The reference host's display list: it owns the entities the component hands it and draws them
// in the order they were added, as a viewer repaints its overlay.
#pragma once

#include "vuveza/DisplayEntity.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace vuveza::host {

class HostDisplayList final : public ORN_image::iDISPLAY_LIST {
public:
    HostDisplayList() = default;
    ~HostDisplayList();
    HostDisplayList(const HostDisplayList&) = delete;
    HostDisplayList& operator=(const HostDisplayList&) = delete;

    // (new, none) appends, (none, old) destroys old, (new, old) puts new in old's place and
    // destroys old. Refused (false, nothing changes, the caller keeps new): both none, an old
    // that is not in the list, a new that already is, or while Refuse(true).
    bool ReplaceEntity(ORN_image::iDISPLAY_ENTITY* newEntity,
                       ORN_image::iDISPLAY_ENTITY* oldEntity) override;

    // Draws every entity clipped to the rectangle; false when any drawing failed.
    bool Draw(HDC dc, const RECT& clip) const;

    // What it holds, in drawing order.
    std::vector<ORN_image::iDISPLAY_ENTITY*> Entities() const;
    void Refuse(bool refuse) { refusing_ = refuse; }
    // Destroys every entity, as a viewer clears its overlay.
    void Clear();

private:
    // Each entity by the number of its arrival, and the other way round: an overlay of many
    // thousand notes is replaced and taken back note by note without a walk of the list.
    std::map<std::uint64_t, ORN_image::iDISPLAY_ENTITY*> entities_;
    std::unordered_map<ORN_image::iDISPLAY_ENTITY*, std::uint64_t> arrivals_;
    std::uint64_t nextArrival_ = 0;
    bool refusing_ = false;
};

} // namespace vuveza::host
