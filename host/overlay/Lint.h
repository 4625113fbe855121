// --lint: the configuration explained as the component reads it. The text is parsed with the
// component's own INI reader (vuveza/IniFile.h) and walked with the component's rules: what each
// section yields (corner, descriptor, tags tried) or why it yields nothing, and the spellings
// that quietly read as something else.
#pragma once

#include "vuveza/IniFile.h"

#include <string>
#include <vector>

namespace vuveza::overlay {

struct LintReport {
    std::string text; // for standard output
    int problems = 0; // lines that say something reads differently from how it looks
};

// modalities: the Modality values of the files given (in first-seen order), or empty for an
// explanation that covers every Modality (the corner stacks of each one the file names).
LintReport LintConfiguration(const IniFile& ini, const std::string& path,
                             const std::vector<std::string>& modalities);

} // namespace vuveza::overlay
