// Value to text and display formatting over a host data set built from the input: elements of
// every VR and value class (and classes the component does not know), values that lie about
// their length, large values behind a storage pool that may fail, elements without header, tag
// or VR objects, and every character set term.
#include "CharacterSets.h"
#include "dicom/DataSetView.h"
#include "dicom/ValueDisplayFormatting.h"
#include "dicom/ValueToText.h"
#include "vuveza/HostDataSet.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

using namespace ORN_dicom;
using namespace vuveza::dicom;
using vuveza::fuzz::FuzzBytes;

// A large value's bytes: the input's pattern repeated over the first and the last kPatternSpan
// bytes, blanks between, copied out per view; the pool refuses a view when told to. The blanks
// show the decoders nothing a small value does not, and decoding 64 KiB of the fuzzer's escape
// sequences for every element would cost the campaign nearly all of its speed.
class PatternPool final : public ORN_std::iMEMORY_POOL {
public:
    static constexpr std::size_t kPatternSpan = 256;

    PatternPool(const std::string& pattern, std::uint64_t size, std::uint32_t failFrom)
        : bytes_(size, ' '), failFrom_(failFrom) {
        if (pattern.empty())
            return;
        const std::size_t span = std::min<std::size_t>(kPatternSpan, bytes_.size());
        for (std::size_t i = 0; i < span; ++i) {
            bytes_[i] = static_cast<std::uint8_t>(pattern[i % pattern.size()]);
            const std::size_t fromEnd = bytes_.size() - span + i;
            bytes_[fromEnd] = static_cast<std::uint8_t>(pattern[fromEnd % pattern.size()]);
        }
    }
    ~PatternPool() override {
        for (auto* view : views_)
            delete[] view;
    }
    bool CreatePool(std::uint64_t, const char*) override { return false; }
    bool IsUsable() const override { return true; }
    void* MapRange(std::uint64_t offset, std::uint32_t length) override {
        if (++maps_ >= failFrom_ || length == 0 || offset > bytes_.size() ||
            length > bytes_.size() - offset)
            return nullptr;
        auto* view = new std::uint8_t[length];
        std::memcpy(view, bytes_.data() + offset, length);
        views_.insert(view);
        return view;
    }
    iMEMORY_POOL& UnmapView(void*& view) override {
        if (auto found = views_.find(static_cast<std::uint8_t*>(view)); found != views_.end()) {
            delete[] * found;
            views_.erase(found);
        }
        view = nullptr;
        return *this;
    }
    iMEMORY_POOL& ReleaseView(void*& view) override { return UnmapView(view); }
    std::uint64_t GetPoolSize() const override { return bytes_.size(); }
    const char* GetLastErrorText() const override { return ""; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t failFrom_;
    std::uint32_t maps_ = 0;
    std::set<std::uint8_t*> views_;
};

// Classes whose GetLength claims more (or less) than the buffer holds.
template <class Buffer> class Lying final : public Buffer {
public:
    Lying(const std::string& bytes, std::uint32_t claimed)
        : Buffer(bytes.data(), static_cast<std::uint32_t>(bytes.size())), claimed_(claimed) {}
    std::uint32_t GetLength() const override { return claimed_; }

private:
    std::uint32_t claimed_;
};

// A value class of the host's own that the component does not know.
class Foreign final : public TanValueBasis {
public:
    std::uint32_t GetLength() const override { return 4; }
};

template <typename T, template <typename> class E>
std::unique_ptr<TanValueBasis> Numbers(const std::string& bytes) {
    return std::make_unique<TanCVSingle<T, E>>(bytes.data(), bytes.size() / sizeof(T));
}

template <class Buffer> std::unique_ptr<TanValueBasis> Pooled(FuzzBytes& in) {
    const std::string pattern = in.Text(32);
    // Large enough for a pool, small enough that reading it all stays quick.
    const std::uint32_t length = kLargeValueLength + in.Byte() * 16u;
    auto* pool = new PatternPool(pattern, length + (in.Bool() ? 0u : in.Byte()), 1 + in.Byte());
    auto value = std::make_unique<Buffer>();
    value->AdoptPool(pool, length, in.Bool() ? pool->MapRange(0, 1) : nullptr);
    return value;
}

// A value of the kind the input picks; pooled says whether it is a large value behind a pool.
std::unique_ptr<TanValueBasis> MakeValue(FuzzBytes& in, bool& pooled) {
    const std::size_t kind = in.Pick(27);
    pooled = kind >= 19 && kind <= 21;
    if (kind >= 19 && kind <= 25) {
        switch (kind) {
        case 19:
            return Pooled<TanCharArray>(in);
        case 20:
            return Pooled<TanCVArray<std::uint8_t, TanLEV>>(in);
        case 21:
            return Pooled<TanCVArray<std::uint16_t, TanLEV>>(in);
        case 22: {
            const std::string bytes = in.Text();
            return std::make_unique<Lying<TanCharArray>>(bytes, in.Number<std::uint32_t>());
        }
        case 23: {
            const std::string bytes = in.Text();
            return std::make_unique<Lying<TanCVArray<std::uint16_t, TanLEV>>>(
                bytes, in.Number<std::uint32_t>());
        }
        case 24: {
            const std::string bytes = in.Text();
            return std::make_unique<Lying<TanCVArray<char, TanLEV>>>(bytes,
                                                                     in.Number<std::uint32_t>());
        }
        case 25:
            return std::make_unique<Foreign>();
        }
    }
    if (kind == 26)
        return nullptr;
    const std::string bytes = in.Text();
    const auto buffer = [&bytes]<class Buffer>() -> std::unique_ptr<TanValueBasis> {
        return std::make_unique<Buffer>(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    };
    switch (kind) {
    case 0:
        return Numbers<std::uint16_t, TanLEV>(bytes);
    case 1:
        return Numbers<std::uint16_t, TanBEV>(bytes);
    case 2:
        return Numbers<std::int16_t, TanLEV>(bytes);
    case 3:
        return Numbers<std::int16_t, TanBEV>(bytes);
    case 4:
        return Numbers<DicomULong, TanLEV>(bytes);
    case 5:
        return Numbers<DicomULong, TanBEV>(bytes);
    case 6:
        return Numbers<DicomLong, TanLEV>(bytes);
    case 7:
        return Numbers<DicomLong, TanBEV>(bytes);
    case 8:
        return Numbers<float, TanLEV>(bytes);
    case 9:
        return Numbers<float, TanBEV>(bytes);
    case 10:
        return Numbers<double, TanLEV>(bytes);
    case 11:
        return Numbers<double, TanBEV>(bytes);
    case 12:
        return buffer.operator()<TanCharArray>();
    case 13:
        return buffer.operator()<TanCVArray<std::uint8_t, TanLEV>>();
    case 14:
        return buffer.operator()<TanCVArray<char, TanLEV>>();
    case 15:
        return buffer.operator()<TanCVArray<std::uint16_t, TanLEV>>();
    case 16:
        return buffer.operator()<TanCVArray<std::int16_t, TanLEV>>();
    case 17:
        return buffer.operator()<TanCVArray<DicomULong, TanLEV>>();
    default:
        return buffer.operator()<TanCVArray<DicomLong, TanLEV>>();
    }
}

constexpr const char* kVRs[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FD",   "FL",
                                "IS", "LO", "LT", "OB", "OD", "OF", "OL", "OV",   "OW",
                                "PN", "SH", "SL", "SQ", "SS", "ST", "SV", "TM",   "UC",
                                "UI", "UL", "UN", "UR", "US", "UT", "UV", "\0\0", "xx"};

struct Element {
    std::unique_ptr<TanDicomTag> tag;
    std::unique_ptr<TanDicomVR> vr;
    std::unique_ptr<TanValueBasis> value;
    TanDicomElementHeader header{};
    TanDicomValueSlot slot{};
    TanDicomElement element{};
    bool pooled = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes in(data, size);
    const std::string characterSet = vuveza::fuzz::CharacterSetValue(in);
    const bool sorted = in.Byte() != 0xFF;
    std::vector<std::unique_ptr<Element>> elements;
    for (std::size_t count = 1 + in.Pick(12); count > 0 && !in.Empty(); --count) {
        auto element = std::make_unique<Element>();
        const std::uint8_t layout = in.Byte();
        const std::uint32_t tag = in.Bool() ? 0x00080005u + in.Byte() : in.Number<std::uint32_t>();
        element->tag = std::make_unique<TanDicomTag>(tag);
        const char* vr = in.PickFrom(kVRs);
        element->vr = std::make_unique<TanDicomVR>(TanDicomVR::Code(vr[0], vr[1]));
        element->value = MakeValue(in, element->pooled);
        element->header = {layout == 1 ? nullptr : element->tag.get(),
                           layout == 2 ? nullptr : element->vr.get()};
        element->slot.value = element->value.get();
        element->element = {layout == 3 ? nullptr : &element->header,
                            layout == 4 ? nullptr : &element->slot};
        elements.push_back(std::move(element));
    }
    if (sorted)
        std::stable_sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) {
            return a->tag->GetTag() < b->tag->GetTag();
        });
    TanDicomDataSet dataSet;
    for (auto& element : elements)
        dataSet.elements.Append(&element->element);

    for (auto& element : elements) {
        (void)ValueToText(element->element);
        (void)ValueLength(element->element);
        (void)ValueBytes(element->element, 1 + element->tag->GetTag() % 300);
        (void)vuveza::dicom::FormatElement(element->element, characterSet);
        // Person-name rules over a value of any VR. A pooled value meets them above when its
        // VR is PN; decoding its 64 KiB again under every other VR would only repeat that.
        if (!element->pooled)
            (void)vuveza::dicom::FormatPersonName(element->element, characterSet);
        (void)FindElement(dataSet.elements, element->tag->GetTag());
    }
    dataSet.elements.Clear();
    return 0;
}
