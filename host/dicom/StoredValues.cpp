#include "StoredValues.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfcache.h>

#include <algorithm>
#include <bit>

namespace vuveza::host {
namespace {

constexpr std::size_t kTableColumns = 256;
// Samples read at a time: a band of rows that stays in the cache.
constexpr int kBandSamples = 1 << 17;

// DCMTK draws overlay planes into its output at their place in the frame, so a frame that has
// any is not drawn from its values alone.
bool HasOverlayPlanes(DcmDataset& dataset) {
    for (Uint16 group = 0x6000; group <= 0x601E; group += 2)
        if (dataset.tagExists(DcmTagKey(group, 0x0010)) ||
            dataset.tagExists(DcmTagKey(group, 0x3000)))
            return true;
    return false;
}

// Whether the table image takes the element: not the pixels nor the frame's size, and
// nothing of a size no image attribute has (the largest, a modality LUT, is 128 KiB).
bool CopiedToTheTable(DcmElement& element) {
    constexpr Uint32 kLargestCopied = 1u << 20;
    const DcmTagKey tag = element.getTag();
    // The frame's own functional groups are not read by DCMTK's image reader (DicomInput hands
    // it their rescale), and an enhanced file of many frames has many.
    if (tag == DCM_PixelData || tag == DCM_Rows || tag == DCM_Columns ||
        tag == DCM_NumberOfFrames || tag == DCM_PerFrameFunctionalGroupsSequence)
        return false;
    return element.ident() == EVR_SQ || element.getLengthField() <= kLargestCopied;
}

// seen[value] = 1 for every value; the pointers are apart (a byte store would otherwise make
// the compiler read them again each time).
void Mark(const std::uint16_t* __restrict values, std::size_t count,
          std::uint8_t* __restrict seen) {
    for (std::size_t i = 0; i < count; ++i)
        seen[values[i]] = 1;
}

} // namespace

std::optional<StoredFrame> StoredFrame::Open(DcmDataset& dataset, E_TransferSyntax syntax,
                                             unsigned long first) {
    const DcmXfer coding(syntax);
    if (std::endian::native != std::endian::little || coding.isEncapsulated() ||
        coding.getByteOrder() != EBO_LittleEndian)
        return std::nullopt;
    Uint16 samples = 0, bits = 0, rows = 0, columns = 0;
    OFString photometric;
    if (dataset.findAndGetUint16(DCM_SamplesPerPixel, samples).bad() || samples != 1 ||
        dataset.findAndGetUint16(DCM_BitsAllocated, bits).bad() || (bits != 8 && bits != 16) ||
        dataset.findAndGetUint16(DCM_Rows, rows).bad() || rows == 0 ||
        dataset.findAndGetUint16(DCM_Columns, columns).bad() || columns == 0 ||
        dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric).bad() ||
        (photometric != "MONOCHROME1" && photometric != "MONOCHROME2") || HasOverlayPlanes(dataset))
        return std::nullopt;
    DcmElement* pixels = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, pixels).bad())
        return std::nullopt;
    const std::uint64_t frameBytes = std::uint64_t(rows) * columns * (bits / 8);
    const std::uint64_t offset = first * frameBytes;
    if (pixels->getLengthField() == DCM_UndefinedLength ||
        offset + frameBytes > pixels->getLengthField())
        return std::nullopt;
    return StoredFrame(dataset, *pixels, offset, columns, rows, bits);
}

StoredFrame::StoredFrame(DcmDataset& dataset, DcmElement& pixels, std::uint64_t offset, int columns,
                         int rows, int bits)
    : dataset_(&dataset), pixels_(&pixels), offset_(offset), columns_(columns), rows_(rows),
      bits_(bits), cache_(std::make_unique<DcmFileCache>()) {}

bool StoredFrame::ReadRows(int row, int count, std::uint16_t* values) {
    const std::size_t samples = static_cast<std::size_t>(count) * columns_;
    const auto from = static_cast<Uint32>(offset_ + std::uint64_t(row) * columns_ * (bits_ / 8));
    if (bits_ == 16)
        return pixels_
            ->getPartialValue(values, from, static_cast<Uint32>(samples * 2), cache_.get(),
                              EBO_LittleEndian)
            .good();
    bytes_.resize(samples);
    if (pixels_
            ->getPartialValue(bytes_.data(), from, static_cast<Uint32>(samples), cache_.get(),
                              EBO_LittleEndian)
            .bad())
        return false;
    std::copy(bytes_.begin(), bytes_.end(), values);
    return true;
}

std::optional<std::vector<std::uint16_t>> StoredFrame::DistinctValues() {
    const int band = std::max(1, kBandSamples / columns_);
    std::vector<std::uint16_t> values(static_cast<std::size_t>(band) * columns_);
    std::vector<std::uint8_t> seen(std::size_t(1) << bits_);
    for (int row = 0; row < rows_; row += band) {
        const int count = std::min(band, rows_ - row);
        if (!ReadRows(row, count, values.data()))
            return std::nullopt;
        Mark(values.data(), static_cast<std::size_t>(count) * columns_, seen.data());
    }
    std::vector<std::uint16_t> distinct;
    for (std::size_t value = 0; value < seen.size(); ++value)
        if (seen[value])
            distinct.push_back(static_cast<std::uint16_t>(value));
    return distinct;
}

std::unique_ptr<DcmDataset> TableImage(DcmDataset& dataset, int bitsAllocated,
                                       const std::vector<std::uint16_t>& values) {
    auto image = std::make_unique<DcmDataset>();
    for (unsigned long i = 0; i < dataset.card(); ++i)
        if (DcmElement* element = dataset.getElement(i); CopiedToTheTable(*element))
            image->insert(static_cast<DcmElement*>(element->clone()));
    const std::size_t count = values.size();
    const auto columns = std::min(count, kTableColumns);
    const auto rows = (count + columns - 1) / columns;
    std::vector<std::uint16_t> pixels(rows * columns, values.front());
    std::copy(values.begin(), values.end(), pixels.begin());
    image->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(rows));
    image->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(columns));
    if (bitsAllocated == 16) {
        image->putAndInsertUint16Array(DCM_PixelData, pixels.data(), pixels.size());
    } else {
        const std::vector<Uint8> bytes(pixels.begin(), pixels.end());
        image->putAndInsertUint8Array(DCM_PixelData, bytes.data(), bytes.size());
    }
    return image;
}

} // namespace vuveza::host
