// The elements a viewer reads for one frame of an image. An enhanced multi-frame file keeps
// most of what a reader needs per frame (timing, pixel measures, the window) in its functional
// groups: the Shared Functional Groups (5200,9229) hold what all frames share and the Per-frame
// Functional Groups (5200,9230) one item per frame. Each group item holds functional group
// sequences whose first item carries the values.
//
// For the frame shown, those values become plain elements beside the file's top-level ones:
// shared first, the frame's own overriding them, and the file's top-level elements winning
// over both. Private elements of the groups are left out: their tags mean something only
// under the private creator of the item they sit in.
#pragma once

#include <string>
#include <vector>

class DcmElement;
class DcmItem;

namespace vuveza::host {

struct FrameElements {
    std::vector<DcmElement*> elements; // in tag order, each tag once; owned by the data set
    bool fromGroups = false;           // some of them come from the functional groups
    // Why functional groups that are present were left out (a group that is not a sequence,
    // has no item for the frame, or an empty one); the elements are then the top-level ones.
    std::string fallback;
};

// frame counts from 1, as DICOM counts frames.
FrameElements SelectFrameElements(DcmItem& dataset, long frame);

} // namespace vuveza::host
