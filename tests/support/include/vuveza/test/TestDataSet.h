// A host data set made in memory for tests. Set keeps it the way a host keeps its data set:
// sorted by tag, one element a tag. Add appends whatever it is given, so that a test can also
// build the order and the repeated tags of a broken host's data set.
#pragma once

#include "vuveza/HostDataSet.h"

#include <algorithm>
#include <cstdint>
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

    // Puts the element in its place by tag, in place of any with the same tag (an element that
    // Add returned for that tag is gone then). Its value is `bytes` as stored, e.g. "CT" or
    // "DOE^JOHN ".
    TestDataSet& Set(std::uint32_t tag, const char* vr, const std::string& bytes) {
        return Place(std::make_unique<Item>(tag, vr, Characters(bytes)));
    }

    // Appends the element after all the others; a null value is no value object.
    ORN_dicom::TanDicomElement& Add(std::uint32_t tag, const char* vr,
                                    std::unique_ptr<ORN_dicom::TanValueBasis> value) {
        auto& item = *items_.emplace_back(std::make_unique<Item>(tag, vr, std::move(value)));
        dataSet_.elements.Append(&item.element);
        return item.element;
    }
    ORN_dicom::TanDicomElement& AddText(std::uint32_t tag, const char* vr,
                                        const std::string& bytes) {
        return Add(tag, vr, Characters(bytes));
    }

    ORN_dicom::TanDicomDataSet& DataSet() { return dataSet_; }
    ORN_dicom::TanDicomElementList& Elements() { return dataSet_.elements; }
    // What Initialize takes.
    void* Get() { return &dataSet_; }

private:
    struct Item {
        Item(std::uint32_t tag, const char* vr, std::unique_ptr<ORN_dicom::TanValueBasis> held)
            : tagObject(tag), vrObject(ORN_dicom::TanDicomVR::Code(vr[0], vr[1])),
              value(std::move(held)) {
            header.tag = &tagObject;
            header.vr = &vrObject;
            slot.value = value.get();
            element.header = &header;
            element.slot = &slot;
        }
        ORN_dicom::TanDicomTag tagObject;
        ORN_dicom::TanDicomVR vrObject;
        std::unique_ptr<ORN_dicom::TanValueBasis> value;
        ORN_dicom::TanDicomElementHeader header;
        ORN_dicom::TanDicomValueSlot slot;
        ORN_dicom::TanDicomElement element;
    };

    static std::unique_ptr<ORN_dicom::TanValueBasis> Characters(const std::string& bytes) {
        return std::make_unique<ORN_dicom::TanCharArray>(bytes.data(),
                                                         static_cast<std::uint32_t>(bytes.size()));
    }

    TestDataSet& Place(std::unique_ptr<Item> item) {
        const std::uint32_t tag = item->tagObject.GetTag();
        std::erase_if(items_, [tag](const auto& held) { return held->tagObject.GetTag() == tag; });
        const auto after = std::find_if(items_.begin(), items_.end(), [tag](const auto& held) {
            return held->tagObject.GetTag() > tag;
        });
        items_.insert(after, std::move(item));
        dataSet_.elements.Clear();
        for (auto& held : items_)
            dataSet_.elements.Append(&held->element);
        return *this;
    }

    std::vector<std::unique_ptr<Item>> items_;
    ORN_dicom::TanDicomDataSet dataSet_;
};

} // namespace vuveza::test
