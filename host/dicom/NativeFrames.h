// Uncompressed frames DicomImage cannot take from the file as they are, copied into a data set
// of their own (FrameCopy.h):
// - one bit a sample (segmentations): the frames are packed one after the other, so frame n
//   starts at bit n x rows x columns, often inside a byte, where DCMTK's reader wants a frame to
//   start at a byte; the copy holds bytes of 0 and 1;
// - a frame cut short, whose pixel data ends inside it: the copy holds the rows that are there
//   whole, so the window taken from the pixels is that of what is there, and the picture shows
//   the rest black at the height the file declares.
#pragma once

#include "host/image/ImageMemory.h"

#include <memory>
#include <string>

class DcmDataset;

namespace vuveza::host {

// Whether frame (from 1) of uncompressed pixel data of this geometry is drawn from a copy.
bool CopiedNatively(const ImageGeometry& geometry, long frame);

// The copy of frame (from 1), or null and the reason when none of its rows is there whole or it
// cannot be read.
std::unique_ptr<DcmDataset> CopyNativeFrame(DcmDataset& dataset, const ImageGeometry& geometry,
                                            long frame, std::string* reason);

} // namespace vuveza::host
