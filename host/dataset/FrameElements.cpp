#include "FrameElements.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <map>

namespace vuveza::host {
namespace {

using Chosen = std::map<DcmTagKey, DcmElement*>;

struct GroupLookup {
    DcmItem* item = nullptr; // null: the file has no such group (or it failed, see problem)
    std::string problem;
};

// The item of the group sequence `tag` that applies to the frame: item `index`.
// forFrame names the frame in messages (" for frame 3"), empty for the shared groups.
GroupLookup FindGroupItem(DcmItem& dataset, const DcmTagKey& tag, const char* name,
                          unsigned long index, const std::string& forFrame) {
    GroupLookup lookup;
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(tag, element).bad() || element == nullptr)
        return lookup;
    if (element->ident() != EVR_SQ) {
        lookup.problem = std::string("the ") + name + " are not a sequence";
        return lookup;
    }
    auto& sequence = static_cast<DcmSequenceOfItems&>(*element);
    const unsigned long count = sequence.card();
    if (index >= count) {
        lookup.problem = std::string("the ") + name + " have " + std::to_string(count) + " item" +
                         (count == 1 ? "" : "s") +
                         (forFrame.empty() ? std::string() : ", none" + forFrame);
        return lookup;
    }
    DcmItem* item = sequence.getItem(index);
    if (item == nullptr || item->card() == 0) {
        lookup.problem = std::string("the ") + name + " item" + forFrame + " is empty";
        return lookup;
    }
    lookup.item = item;
    return lookup;
}

bool IsPrivate(const DcmElement& element) {
    return element.getTag().getGroup() % 2 == 1;
}

// The values of one group item: each functional group sequence's first item, and any plain
// element that sits in the item itself. Later ones override earlier ones of the same tag.
void AddGroupValues(DcmItem& groupItem, Chosen& chosen) {
    for (unsigned long i = 0; i < groupItem.card(); ++i) {
        DcmElement* element = groupItem.getElement(i);
        if (element == nullptr || IsPrivate(*element))
            continue;
        if (element->ident() != EVR_SQ) {
            chosen[element->getTag()] = element;
            continue;
        }
        DcmItem* values = static_cast<DcmSequenceOfItems*>(element)->getItem(0);
        if (values == nullptr)
            continue;
        for (unsigned long j = 0; j < values->card(); ++j)
            if (DcmElement* value = values->getElement(j); value && !IsPrivate(*value))
                chosen[value->getTag()] = value;
    }
}

} // namespace

FrameElements SelectFrameElements(DcmItem& dataset, long frame) {
    FrameElements result;
    const unsigned long index = frame > 1 ? static_cast<unsigned long>(frame - 1) : 0;
    const GroupLookup shared = FindGroupItem(dataset, DCM_SharedFunctionalGroupsSequence,
                                             "Shared Functional Groups (5200,9229)", 0, "");
    const GroupLookup own = FindGroupItem(dataset, DCM_PerFrameFunctionalGroupsSequence,
                                          "Per-frame Functional Groups (5200,9230)", index,
                                          " for frame " + std::to_string(frame));
    result.fallback = !shared.problem.empty() ? shared.problem : own.problem;

    Chosen chosen;
    if (result.fallback.empty()) {
        for (DcmItem* item : {shared.item, own.item})
            if (item != nullptr)
                AddGroupValues(*item, chosen);
        result.fromGroups = !chosen.empty();
    }
    for (unsigned long i = 0; i < dataset.card(); ++i)
        if (DcmElement* element = dataset.getElement(i))
            chosen[element->getTag()] = element;
    result.elements.reserve(chosen.size());
    for (const auto& [tag, element] : chosen)
        result.elements.push_back(element);
    return result;
}

} // namespace vuveza::host
