// A host data set made in memory for tests: elements with a tag, a VR and the stored bytes of
// a character value, kept sorted by tag as a host keeps them.
#pragma once

#include "vuveza/HostDataSet.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vuveza::test {

class TestDataSet {
public:
    TestDataSet() = default;
    TestDataSet(const TestDataSet&) = delete;
    TestDataSet& operator=(const TestDataSet&) = delete;
    ~TestDataSet() { dataSet_.elements.Clear(); }

    // Adds (or replaces) an element whose value is `bytes` as stored, e.g. "CT" or "DOE^JOHN ".
    TestDataSet& Text(std::uint32_t tag, const char* vr, const std::string& bytes) {
        auto owned = std::make_unique<Owned>(tag, ORN_dicom::TanDicomVR::Code(vr[0], vr[1]));
        owned->value = std::make_unique<ORN_dicom::TanCharArray>(
            bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        owned->slot.value = owned->value.get();
        return Add(std::move(owned));
    }
    // An element present with no value object at all.
    TestDataSet& NoValue(std::uint32_t tag, const char* vr) {
        return Add(std::make_unique<Owned>(tag, ORN_dicom::TanDicomVR::Code(vr[0], vr[1])));
    }

    void* Get() { return &dataSet_; }

private:
    struct Owned {
        Owned(std::uint32_t t, std::uint16_t v) : tag(t), vr(v) {
            header.tag = &tag;
            header.vr = &vr;
            slot.value = nullptr;
            element.header = &header;
            element.slot = &slot;
        }
        ORN_dicom::TanDicomTag tag;
        ORN_dicom::TanDicomVR vr;
        ORN_dicom::TanDicomElementHeader header;
        ORN_dicom::TanDicomValueSlot slot;
        std::unique_ptr<ORN_dicom::TanValueBasis> value;
        ORN_dicom::TanDicomElement element;
    };

    TestDataSet& Add(std::unique_ptr<Owned> owned) {
        const std::uint32_t tag = owned->tag.GetTag();
        std::erase_if(elements_, [tag](const auto& e) { return e->tag.GetTag() == tag; });
        elements_.push_back(std::move(owned));
        std::sort(elements_.begin(), elements_.end(),
                  [](const auto& a, const auto& b) { return a->tag.GetTag() < b->tag.GetTag(); });
        dataSet_.elements.Clear();
        for (auto& e : elements_)
            dataSet_.elements.Append(&e->element);
        return *this;
    }

    std::vector<std::unique_ptr<Owned>> elements_;
    ORN_dicom::TanDicomDataSet dataSet_;
};

} // namespace vuveza::test
