// Lookup by tag and the accessors of an element, over the host's own objects.
#include "dicom/DataSetView.h"

#include "dicom/ValueClassIdentity.h"

namespace vuveza::dicom {

using namespace ORN_dicom;

namespace {

// An element without header or tag object sorts first: it can never be the one wanted, and
// treating it as smaller keeps the walk going instead of stopping on it.
bool TagOf(const TanDicomElement* element, std::uint32_t& tag) {
    if (element == nullptr || element->header == nullptr || element->header->tag == nullptr)
        return false;
    tag = element->header->tag->GetTag();
    return true;
}

} // namespace

// A lower bound by halving. An element without a tag is passed over to the next one that has
// one, so on a sorted list the answer is the element a walk from the first would stop at: the
// first of equal tags, and none when that element's tag is greater.
const TanDicomElement* FindElement(const TanDicomElementList& elements, std::uint32_t tag) {
    if (elements.begin == nullptr || elements.end < elements.begin)
        return nullptr;
    TanDicomElement** low = elements.begin;
    TanDicomElement** high = elements.end;
    const TanDicomElement* firstNotBelow = nullptr; // the best answer outside [low, high)
    std::uint32_t firstNotBelowTag = 0;
    while (low < high) {
        TanDicomElement** const middle = low + (high - low) / 2;
        TanDicomElement** probe = middle;
        std::uint32_t found = 0;
        while (probe < high && !TagOf(*probe, found))
            ++probe;
        if (probe != high && found < tag) {
            low = probe + 1;
        } else {
            if (probe != high) {
                firstNotBelow = *probe;
                firstNotBelowTag = found;
            }
            high = middle;
        }
    }
    return firstNotBelow != nullptr && firstNotBelowTag == tag ? firstNotBelow : nullptr;
}

TanValueBasis* ValueOf(const TanDicomValueSlot* slot) {
    return slot != nullptr ? slot->value : nullptr;
}

TanValueBasis* ValueOf(const TanDicomElement& element) {
    return ValueOf(element.slot);
}

std::uint32_t ValueLength(const TanDicomElement& element) {
    const TanValueBasis* value = ValueOf(element);
    return value != nullptr ? value->GetLength() : 0;
}

const std::uint8_t* ValueBytes(const TanDicomElement& element) {
    TanValueBuffer* buffer = AsValueBuffer(ValueOf(element));
    return buffer != nullptr ? buffer->GetRange(0, kWholeValue) : nullptr;
}

const std::uint8_t* ValueBytes(const TanDicomElement& element, std::uint32_t count) {
    TanValueBuffer* buffer = AsValueBuffer(ValueOf(element));
    if (buffer == nullptr || count == 0 || count == kWholeValue)
        return nullptr;
    return buffer->GetRange(0, count);
}

std::uint16_t VrOf(const TanDicomElement& element) {
    if (element.header == nullptr || element.header->vr == nullptr)
        return 0;
    return element.header->vr->GetVR();
}

} // namespace vuveza::dicom
