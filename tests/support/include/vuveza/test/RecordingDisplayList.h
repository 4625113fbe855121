// A host display list for tests: records every ReplaceEntity call in order, owns what it has
// accepted (deleting it when it is taken away or at the end), and can be told to refuse.
#pragma once

#include "vuveza/DisplayEntity.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vuveza::test {

class RecordingDisplayList final : public ORN_image::iDISPLAY_LIST {
public:
    struct Call {
        ORN_image::iDISPLAY_ENTITY* added;
        ORN_image::iDISPLAY_ENTITY* removed;
        bool accepted;
    };

    RecordingDisplayList() = default;
    RecordingDisplayList(const RecordingDisplayList&) = delete;
    RecordingDisplayList& operator=(const RecordingDisplayList&) = delete;
    ~RecordingDisplayList() {
        for (ORN_image::iDISPLAY_ENTITY* entity : entities_)
            ORN_image::DeleteEntity(entity);
    }

    // Refuses the nth call from now (1-based) and every later one; 0 accepts again.
    void RefuseFrom(int n) { refuseAt_ = n > 0 ? calls_.size() + static_cast<std::size_t>(n) : 0; }

    // (new, none) adds, (none, old) takes away, (new, old) replaces old in its place. An old
    // entity the list does not hold, a new one it already holds and (none, none) are refused,
    // so a caller's bookkeeping error shows.
    bool ReplaceEntity(ORN_image::iDISPLAY_ENTITY* added,
                       ORN_image::iDISPLAY_ENTITY* removed) override {
        const bool refusing = refuseAt_ != 0 && calls_.size() + 1 >= refuseAt_;
        auto held = std::find(entities_.begin(), entities_.end(), removed);
        const bool accepted = !refusing && (added != nullptr || removed != nullptr) &&
                              (removed == nullptr || held != entities_.end()) &&
                              (added == nullptr || !Holds(added));
        calls_.push_back(Call{added, removed, accepted});
        if (!accepted)
            return false;
        if (removed != nullptr) {
            ORN_image::DeleteEntity(*held);
            if (added != nullptr)
                *held = added;
            else
                entities_.erase(held);
        } else {
            entities_.push_back(added);
        }
        return true;
    }

    const std::vector<Call>& Calls() const { return calls_; }
    void ClearCalls() {
        if (refuseAt_ != 0)
            refuseAt_ = refuseAt_ > calls_.size() ? refuseAt_ - calls_.size() : 1;
        calls_.clear();
    }
    // The entities in display order.
    const std::vector<ORN_image::iDISPLAY_ENTITY*>& Entities() const { return entities_; }
    bool Holds(const ORN_image::iDISPLAY_ENTITY* entity) const {
        return std::find(entities_.begin(), entities_.end(), entity) != entities_.end();
    }
    // The location a component is given: the list reads through it at every call.
    ORN_image::iDISPLAY_LIST** Holder() { return &self_; }

private:
    std::vector<ORN_image::iDISPLAY_ENTITY*> entities_;
    std::vector<Call> calls_;
    std::size_t refuseAt_ = 0;
    ORN_image::iDISPLAY_LIST* self_ = this;
};

} // namespace vuveza::test
