// The tool's side of the DICOM plugin (DicomToolkit.h): each function passes its call on to the
// plugin, which is opened at the first call that needs it, from whichever thread makes it.
#include "DataDictionary.h"
#include "DicomToolkit.h"
#include "Plugins.h"

#include <stdexcept>

namespace vuveza::overlay {

namespace {

// Set before any other thread exists (PrepareDicomToolkit).
bool dictionaryFromTable = false;

struct Toolkit {
    const DicomToolkitFunctions* functions = nullptr;
    std::string failure; // why there are none
};

// Opened at most once a process; a worker forked after its supervisor opened it has it too.
const Toolkit& Opened() {
    static const Toolkit toolkit = [] {
        Toolkit opened;
        const auto entry = reinterpret_cast<const DicomToolkitFunctions* (*)()>(
            OpenPlugin(VUVEZA_DICOM_PLUGIN, "vuveza_overlay_dicom_toolkit", &opened.failure));
        if (entry != nullptr) {
            opened.functions = entry();
            opened.functions->setUp(dictionaryFromTable);
        }
        return opened;
    }();
    return toolkit;
}

std::string Unloadable() {
    return "DCMTK cannot be loaded (" + Opened().failure + ")";
}

// For what only a file the plugin read leads to.
const DicomToolkitFunctions& Loaded() {
    return *Opened().functions;
}

} // namespace

void PrepareDicomToolkit(DicomToolkitReady ready) {
    dictionaryFromTable = SteerDataDictionary();
    if (ready == DicomToolkitReady::Now) {
        LoadDicomToolkit();
        UnsteerDataDictionary();
    }
}

void LoadDicomToolkit() {
    Opened();
}

std::optional<DicomInput> ReadDicom(const std::string& path, std::string* reason, long frame) {
    if (const DicomToolkitFunctions* toolkit = Opened().functions)
        return toolkit->readDicom(path, reason, frame);
    *reason = Unloadable();
    return std::nullopt;
}

bool RenderImage(const DicomInput& input, int frame, const WindowRequest& request, ViewImage& view,
                 std::optional<Window>* used, std::string* reason) {
    return Loaded().renderImage(input, frame, request, view, used, reason);
}

std::string MissingImageReason(const DicomInput& input) {
    return Loaded().missingImageReason(input);
}

bool WindowComesFromPixels(const DicomInput& input) {
    return Loaded().windowComesFromPixels(input);
}

std::optional<Window> ChooseWindow(const DicomInput& input, int frame,
                                   const WindowRequest& request) {
    return Loaded().chooseWindow(input, frame, request);
}

LintReport LintConfiguration(const config::IniFile& ini, const std::string& path,
                             const std::vector<std::string>& modalities) {
    if (const DicomToolkitFunctions* toolkit = Opened().functions)
        return toolkit->lintConfiguration(ini, path, modalities);
    throw std::runtime_error(Unloadable());
}

} // namespace vuveza::overlay
