// The host's own elements of a data set (include/host/dataset/HostElements.h says which and
// why), made with DCMTK and merged into the elements a frame shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

class DcmDataset;
class DcmElement;

namespace vuveza::host {

// Merges the host's elements into `shown` (the frame's elements in tag order, owned by the
// file, which stay in tag order): the private block for an image of more than one frame, with
// the file's own elements of its range left out; the lossy mark of the pixel data's coding
// where the file gives none; corrected values in place of the file's. The elements made here
// are owned by `made`. frame counts from 1.
void AddHostElements(DcmDataset& dataset, const std::string& transferSyntaxUid, long frame,
                     std::vector<DcmElement*>& shown,
                     std::vector<std::unique_ptr<DcmElement>>& made);

} // namespace vuveza::host
