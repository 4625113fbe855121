// What --lint gives: the configuration explained as the component reads it (LintConfiguration
// in DicomReading.h, which needs DCMTK's dictionary for the tags' names). The text is planned with
// the component's own reader and rules (vuveza/ConfigurationPlan.h), so the explanation is the
// plan: what each section yields (corner, descriptor, tags tried) or why it yields nothing, the
// corner stacks per Modality, and the spellings that quietly read as something else.
#pragma once

#include "vuveza/ConfigurationPlan.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vuveza::host {

// One line of a corner: the section visits that share it (by index in plan.visits), or one of
// the viewer notes.
struct StackLine {
    std::vector<std::size_t> visits;
    std::string_view viewerNote; // empty for a configured line
};

struct ModalityStacks {
    std::string modality;
    std::array<std::vector<StackLine>, config::kCorners.size()> corners; // in kCorners' order
};

struct LintReport {
    std::string text; // for standard output
    int problems = 0; // lines that say something reads differently from how it looks
    config::ConfigurationPlan plan;
    std::vector<ModalityStacks> stacks; // what the text shows under "Modality ...:"
};

} // namespace vuveza::host
