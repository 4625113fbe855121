// A large monochrome frame drawn small without rendering every pixel through DCMTK: what DCMTK
// shows for a pixel depends on its stored value alone (the modality and window transforms are
// per value), so DCMTK renders a small image made of the stored values, one pixel each, and that
// table turns the frame's values into the pixels DCMTK would have given it. When the window is
// taken from the frame's lowest and highest values, the table image holds exactly the values the
// frame holds, so DCMTK finds the same window in it.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfcache.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class DcmDataset;
class DcmElement;

namespace vuveza::host {

// One frame's samples as the file stores them (8 or 16 bits allocated, one sample a pixel),
// before DCMTK masks them to the bits stored or applies anything, read a band of rows at a time
// straight from the pixel data.
class StoredFrame {
public:
    // The frame `first` (from 0) of a monochrome image whose pixel data is stored uncompressed in
    // little-endian order and whose look comes from its values alone (no overlay planes);
    // nothing for any other image, which DCMTK then renders as a whole.
    static std::optional<StoredFrame> Open(DcmDataset& dataset, E_TransferSyntax syntax,
                                           unsigned long first);

    DcmDataset* Dataset() const { return dataset_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int BitsAllocated() const { return bits_; }

    // count rows from `row` into `values` (count x Columns()); false when they cannot be read.
    bool ReadRows(int row, int count, std::uint16_t* values);

    // Every value the frame holds, once, ascending; nothing when the frame cannot be read.
    std::optional<std::vector<std::uint16_t>> DistinctValues();

private:
    StoredFrame(DcmDataset& dataset, DcmElement& pixels, std::uint64_t offset, int columns,
                int rows, int bits);

    DcmDataset* dataset_;
    DcmElement* pixels_;
    std::uint64_t offset_; // of the frame in the pixel data, in bytes
    int columns_, rows_, bits_;
    std::unique_ptr<DcmFileCache> cache_;
    std::vector<std::uint8_t> bytes_; // a band of 8-bit samples as read
};

// The table image: a copy of the data set's image attributes (rescale, modality LUT, bits stored,
// sign, photometric interpretation, ...) with one frame whose pixels are `values` in that order,
// 256 a row, the last row filled up with the first value. Explicit little endian.
std::unique_ptr<DcmDataset> TableImage(DcmDataset& dataset, int bitsAllocated,
                                       const std::vector<std::uint16_t>& values);

} // namespace vuveza::host
