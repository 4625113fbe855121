// The reference host's display list: it owns the entities the component hands it and draws them
// in the order they were added, as a viewer repaints its overlay.
#pragma once

#include "vuveza/DisplayEntity.h"

#include <memory>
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

    const std::vector<ORN_image::iDISPLAY_ENTITY*>& Entities() const { return entities_; }
    void Refuse(bool refuse) { refusing_ = refuse; }
    // Destroys every entity, as a viewer clears its overlay.
    void Clear();

private:
    std::vector<ORN_image::iDISPLAY_ENTITY*> entities_;
    bool refusing_ = false;
};

} // namespace vuveza::host
