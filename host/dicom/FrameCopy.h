// One frame as a data set of its own, for the frames DicomImage cannot take from the file as
// they are (decoded here, floats, packed bits, cut short): the file's image attributes with the
// frame as its only, uncompressed frame, so it is rendered with the same window, MONOCHROME1,
// colour and palette handling as everything else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DcmDataset;

namespace vuveza::host {

struct DecodedPixels;

// A copy of the data set's top-level elements but its pixel data (of every kind), its Number of
// Frames and its Per-frame Functional Groups (which DCMTK's image reader does not read), with
// one frame: the pixel data is for the caller to put.
std::unique_ptr<DcmDataset> CopyImageAttributes(DcmDataset& dataset);

// Little-endian samples of `bitsAllocated` bits as Pixel Data the way DCMTK's image reader
// takes it: OB for 8 bits, else OW words (a 32-bit sample two of them, the low one first, as
// DCMTK keeps little-endian data in memory).
void PutPixelData(DcmDataset& copy, const std::vector<std::uint8_t>& samples, int bitsAllocated);

// `pixels` as the copy's frame, with its samples, bits and sign, interleaved, and the
// photometric interpretation they are in.
void PutFrame(DcmDataset& copy, const DecodedPixels& pixels, const std::string& photometric);

} // namespace vuveza::host
