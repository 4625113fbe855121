// A configuration from the input: the configuration step (what Initialize builds from a parsed
// INI file) over a fixed real data set, pydicom's CT_small.dcm, then attaching to a display list
// that refuses from a point the input chooses, fitting to another rectangle and drawing.
// The wrapper is built from the parsed file directly: Initialize caches files by name for the
// component's lifetime, so a fuzzer going through names would grow without bound.
#include "FuzzComponent.h"
#include "host/dataset/HostDataSetBuilder.h"
#include "screen/TanVisualInfoScreenWrapper.h"
#include "vuveza/IniFile.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

namespace {

constexpr const char* kDataSet = VUVEZA_PYDICOM_DATA "/test_files/CT_small.dcm";

vuveza::host::HostDataSet& RealDataSet() {
    static const auto dataSet = [] {
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        std::string error;
        auto loaded = vuveza::host::LoadHostDataSet(kDataSet, &error);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        return loaded;
    }();
    return *dataSet;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vuveza::config::IniFile file = vuveza::config::IniFile::Parse(text);
    vuveza::test::RecordingDisplayList list;
    // The last byte says from which call on the list refuses (0: never).
    list.RefuseFrom(size > 0 && data[size - 1] < 8 ? data[size - 1] : 0);
    try {
        // Small rectangles: every height tried by a fit measures every note, and larger ones
        // only let the fonts grow through more of them.
        ORN_image_impl::TanVisualInfoScreenWrapper wrapper(0, 0, 256, 192, file,
                                                           RealDataSet().DataSet());
        if (wrapper.Screen().Attach(list.Holder())) {
            wrapper.FitToRect(0, 0, 160, 120);
            vuveza::fuzz::DrawAll(list, 160, 120);
            wrapper.Screen().Attach(nullptr);
        }
    } catch (const std::exception&) {
        // Initialize reports these as "initialization-error".
    }
    return 0;
}
