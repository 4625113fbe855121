/*
 * Builds the elements a host adds to one frame's view of a data set and merges them into a sorted
 * list of element pointers. The file's own elements in the host's block go first, then the frame
 * numbers, the lossy mark and a corrected field strength are worked out, and a final sort restores
 * tag order. New elements are owned by `made` while `shown` holds plain pointers to them, so
 * `made` must live as long as `shown` is used. Lookups are binary searches and need `shown` to
 * arrive sorted.
 */
#include "HostElementsBuilder.h"

#include "LossyCoding.h"
#include "host/dataset/HostElements.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcvrcs.h>
#include <dcmtk/dcmdata/dcvrds.h>
#include <dcmtk/dcmdata/dcvris.h>
#include <dcmtk/dcmdata/dcvrlo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vuveza::host {
namespace {

// Enough of a first fragment for the headers LossyCoding reads.
constexpr Uint32 kHeaderBytes = 1 << 16;

// The group fills the high half, so (0018,0087) becomes 0x00180087 and plain number order is tag
// order.
std::uint32_t TagOf(const DcmElement& element) {
    const DcmTagKey& key = element.getTag();
    return static_cast<std::uint32_t>(key.getGroup()) << 16 | key.getElement();
}

DcmTag TagFrom(std::uint32_t tag, DcmEVR vr) {
    return DcmTag(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF), vr);
}

// The element of the tag among `shown`, or null.
DcmElement* Shown(const std::vector<DcmElement*>& shown, std::uint32_t tag) {
    const auto found = std::lower_bound(
        shown.begin(), shown.end(), tag,
        [](const DcmElement* element, std::uint32_t t) { return TagOf(*element) < t; });
    return found != shown.end() && TagOf(**found) == tag ? *found : nullptr;
}

// Reads the first value only; a null element or a failed read gives an empty string.
std::string TextOf(DcmElement* element) {
    OFString text;
    if (element == nullptr || element->getOFString(text, 0).bad())
        return {};
    return text.c_str();
}

// The first bytes of the pixel data's first fragment; empty for native pixel data.
std::string FirstFragment(DcmDataset& dataset) {
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() || element == nullptr ||
        element->ident() != EVR_PixelData)
        return {};
    auto* pixelData = static_cast<DcmPixelData*>(element);
    E_TransferSyntax key = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    // The encapsulated form is looked up by the key and parameter the pixel data came with, so
    // they are fetched first.
    pixelData->getOriginalRepresentationKey(key, parameter);
    DcmPixelSequence* sequence = nullptr;
    DcmPixelItem* fragment = nullptr;
    // Item 0 of a pixel sequence is the offset table, so the first fragment is item 1.
    if (pixelData->getEncapsulatedRepresentation(key, parameter, sequence).bad() ||
        sequence == nullptr || sequence->getItem(fragment, 1).bad() || fragment == nullptr)
        return {};
    // Capped both ways: a fragment of 1,548 bytes gives 1,548, one of a million gives 65,536.
    std::string bytes(std::min(fragment->getLength(), kHeaderBytes), '\0');
    if (!bytes.empty() &&
        fragment->getPartialValue(bytes.data(), 0, static_cast<Uint32>(bytes.size())).bad())
        return {};
    return bytes;
}

// The returned pointer stays good when `made` grows, because the vector moves its unique_ptrs and
// not the elements they own.
template <typename Element>
DcmElement* Make(std::uint32_t tag, DcmEVR vr, const std::string& value,
                 std::vector<std::unique_ptr<DcmElement>>& made) {
    auto element = std::make_unique<Element>(TagFrom(tag, vr));
    element->putString(value.c_str());
    made.push_back(std::move(element));
    return made.back().get();
}

// A missing, unreadable or non-positive count is taken as one frame.
long FramesInImage(DcmDataset& dataset) {
    Sint32 frames = 1;
    if (dataset.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1)
        return 1;
    return frames;
}

// Magnetic Field Strength in tesla: old scanners wrote gauss (10,000 to a tesla), and no magnet
// reaches 100 T. Nothing when the value is tesla already or no number.
std::optional<std::string> FieldStrengthInTesla(DcmElement* element) {
    Float64 stored = 0;
    // Written as !(stored > 100) so that NaN is turned away too; exactly 100 is left as it is.
    if (element == nullptr || element->getFloat64(stored, 0).bad() || !(stored > 100) ||
        !std::isfinite(stored))
        return std::nullopt;
    char text[32];
    // 15000 becomes "1.5". Ten significant digits keep even an exponent form within the 16
    // characters a DS value may have.
    std::snprintf(text, sizeof text, "%.10g", stored / 10000);
    return std::string(text);
}

} // namespace

void AddHostElements(DcmDataset& dataset, const std::string& transferSyntaxUid, long frame,
                     std::vector<DcmElement*>& shown,
                     std::vector<std::unique_ptr<DcmElement>>& made) {
    // Done before the frame count is known, so a single-frame image loses these elements as well.
    std::erase_if(shown, [](DcmElement* element) { return InHostBlock(TagOf(*element)); });
    std::vector<DcmElement*> added;

    const long frames = FramesInImage(dataset);
    if (frames > 1) {
        added.push_back(Make<DcmLongString>(kTagHostPrivateCreator, EVR_LO,
                                            std::string(kHostPrivateCreator), made));
        added.push_back(
            Make<DcmIntegerString>(kTagFrameShown, EVR_IS, std::to_string(frame), made));
        added.push_back(
            Make<DcmIntegerString>(kTagFramesInImage, EVR_IS, std::to_string(frames), made));
    }

    if (const auto method =
            LossyMethod(transferSyntaxUid, [&dataset] { return FirstFragment(dataset); })) {
        // With no mark in the file, "01" is added; the method follows if it is missing too. A file
        // that says "01" without a method gets just the method, and one that says anything else,
        // such as "00", keeps its statement unchanged.
        DcmElement* said = Shown(shown, kTagLossyImageCompression);
        if (said == nullptr)
            added.push_back(Make<DcmCodeString>(kTagLossyImageCompression, EVR_CS, "01", made));
        if (Shown(shown, kTagLossyImageCompressionMethod) == nullptr &&
            (said == nullptr || TextOf(said) == "01"))
            added.push_back(Make<DcmCodeString>(kTagLossyImageCompressionMethod, EVR_CS,
                                                std::string(*method), made));
    }

    // The reference lets the list entry itself be swapped. The new element has the same tag, so
    // the order holds, and the data set keeps its own element.
    for (DcmElement*& element : shown)
        if (TagOf(*element) == kTagMagneticFieldStrength)
            if (const auto tesla = FieldStrengthInTesla(element))
                element = Make<DcmDecimalString>(kTagMagneticFieldStrength, EVR_DS, *tesla, made);

    // Additions wait in `added` until here because appending them earlier would break the order
    // that Shown searches by.
    shown.insert(shown.end(), added.begin(), added.end());
    std::sort(shown.begin(), shown.end(),
              [](const DcmElement* a, const DcmElement* b) { return TagOf(*a) < TagOf(*b); });
}

} // namespace vuveza::host
