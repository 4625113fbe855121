/*
 * Builds a one-frame data set in two steps: the file's attributes are cloned, then the frame's own
 * description and samples overwrite what was cloned. The samples go in through one function, which
 * callers with their own attributes can use directly.
 */
#include "FrameCopy.h"

#include "host/dicom/codecs/FrameCodecs.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>

namespace vuveza::host {

std::unique_ptr<DcmDataset> CopyImageAttributes(DcmDataset& dataset) {
    auto copy = std::make_unique<DcmDataset>();
    for (unsigned long i = 0; i < dataset.card(); ++i) {
        DcmElement* element = dataset.getElement(i);
        const DcmTagKey tag = element->getTag();
        // The copy owns the clones, so later changes to it leave the source alone.
        if (tag != DCM_PixelData && tag != DCM_FloatPixelData && tag != DCM_DoubleFloatPixelData &&
            tag != DCM_PerFrameFunctionalGroupsSequence)
            copy->insert(static_cast<DcmElement*>(element->clone()), true);
    }
    copy->putAndInsertString(DCM_NumberOfFrames, "1");
    return copy;
}

void PutPixelData(DcmDataset& copy, const std::vector<std::uint8_t>& samples, int bitsAllocated) {
    if (bitsAllocated == 8) {
        copy.putAndInsertUint8Array(DCM_PixelData, samples.data(), samples.size());
        return;
    }
    std::vector<Uint16> words(samples.size() / 2);
    // Bytes 34 12 (hex) become the word 0x1234 whatever the host's byte order.
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<Uint16>(samples[2 * i] | (samples[2 * i + 1] << 8));
    copy.putAndInsertUint16Array(DCM_PixelData, words.data(), words.size());
}

void PutFrame(DcmDataset& copy, const DecodedPixels& pixels, const std::string& photometric) {
    const int bits = pixels.BytesPerSample() * 8;
    copy.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(pixels.rows));
    copy.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(pixels.columns));
    copy.putAndInsertString(DCM_PhotometricInterpretation, photometric.c_str());
    copy.putAndInsertUint16(DCM_SamplesPerPixel, static_cast<Uint16>(pixels.components));
    // Replaces a planar layout cloned from the file, which would misplace interleaved samples.
    if (pixels.components == 3)
        copy.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    copy.putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(bits));
    copy.putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(pixels.bitsStored));
    // Samples sit in the low bits: 12 stored bits give high bit 11.
    copy.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(pixels.bitsStored - 1));
    copy.putAndInsertUint16(DCM_PixelRepresentation, pixels.isSigned ? 1 : 0);
    PutPixelData(copy, pixels.samples, bits);
}

} // namespace vuveza::host
