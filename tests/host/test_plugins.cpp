// The tool's plugins: DCMTK's parts are loaded at the first frame that needs them, the decoders
// for exactly the syntaxes they decode, and a file that needs a plugin the tool cannot use
// (missing, not ours, or of another build: DcmtkParts.h, DicomReading.h) fails alone, naming the
// plugin and why.
#include "RunTool.h"
#include "StalePlugin.h"
#include "host/dicom/DcmtkPartPlugin.h"
#include "host/dicom/DcmtkParts.h"
#include "host/seam/DicomReading.h"
#include "vuveza/test/InstalledFiles.h"
#include "vuveza/test/ScopedEnvironment.h"
#include "vuveza/test/ScratchDirectory.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vuveza::host::DcmtkPart;
using vuveza::host::DecodedByDcmtkCodecs;
using vuveza::host::PluginTableHead;
using vuveza::host::RequireDcmtkPart;
using vuveza::test::PydicomTestFile;

std::string Described(const PluginTableHead& head) {
    return "version " + std::to_string(head.version) + " (" + std::to_string(head.size) + " bytes)";
}

// The end of the line for a plugin of another build whose table is Table: what follows its path.
template <typename Table> std::string Refused(std::uint32_t version, vuveza::test::StaleBy by) {
    const PluginTableHead own = vuveza::host::HeadOf<Table>(version);
    return " is " + Described(vuveza::test::Stale(own, by)) + " of the plugin; this tool needs " +
           Described(own) + ")";
}

// What may stand in the place of a plugin whose table is Table, and the line's end after the
// plugin's path: nothing, a library that is not ours, one of another version, one whose table
// grew.
struct Unusable {
    const char* library; // what stands in the plugin's place; null: nothing
    std::string why;
};
template <typename Table> std::vector<Unusable> UnusablePlugins(std::uint32_t version) {
    return {
        {nullptr, ": cannot open shared object file"},
        {VUVEZA_FOREIGN_LIBRARY, " is not a plugin of this tool"},
        {VUVEZA_PLUGIN_VERSION_AHEAD, Refused<Table>(version, vuveza::test::kVersionAhead)},
        {VUVEZA_PLUGIN_TABLE_LARGER, Refused<Table>(version, vuveza::test::kTableLarger)},
    };
}

// A syntax the loaded decoders take but the list leaves out would be "no decoder" in a process
// until some earlier file had loaded them; one the list names but they do not take would load
// them for nothing.
TEST(ToolPlugins, TheCodecsAreLoadedForExactlyTheSyntaxesTheyDecode) {
    vuveza::host::PrepareDicomReading();
    std::string reason;
    ASSERT_TRUE(RequireDcmtkPart(DcmtkPart::Codecs, &reason)) << reason;
    for (int value = 0; value < 256; ++value) {
        const auto syntax = static_cast<E_TransferSyntax>(value);
        const DcmXfer coding(syntax);
        if (coding.getXfer() != syntax || !coding.isEncapsulated())
            continue;
        // RLE and JPEG-LS are the tool's own decoders', and DCMTK's are never registered.
        EXPECT_EQ(DcmCodecList::canChangeCoding(syntax, EXS_LittleEndianExplicit),
                  DecodedByDcmtkCodecs(syntax))
            << coding.getXferName();
    }
}

// A folder the tool's libraries come from instead of its own (LD_LIBRARY_PATH goes before the
// tool's own search path): the platform library, and no plugin yet.
fs::path LibraryFolder(const vuveza::test::ScratchDirectory& scratch) {
    const fs::path lib = scratch.Path() / "lib", platform = VUVEZA_PLATFORM_FILE;
    fs::create_directory(lib);
    fs::copy_file(platform, lib / platform.filename());
    return lib;
}

// The plugins are missing from the tool's library folder, are not the tool's, or are of another
// build.
TEST(ToolPlugins, AFileNeedingAPluginThatCannotBeLoadedFailsAloneAndSaysWhy) {
    VUVEZA_REQUIRE_INSTALLED(fs::exists(PydicomTestFile("CT_small.dcm")),
                             "python3-pydicom's test files");
    for (const auto& c :
         UnusablePlugins<vuveza::host::DcmtkPartPlugin>(vuveza::host::kDcmtkPartVersion)) {
        const vuveza::test::ScratchDirectory scratch("plugins");
        const fs::path lib = LibraryFolder(scratch), dicom = VUVEZA_DICOM_PLUGIN;
        fs::copy_file(dicom, lib / dicom.filename());
        if (c.library != nullptr)
            for (const char* plugin : {VUVEZA_COLOUR_PLUGIN, VUVEZA_CODECS_PLUGIN})
                fs::copy_file(c.library, lib / plugin);
        const vuveza::test::ScopedEnvironment environment(
            {{"LD_LIBRARY_PATH", lib.c_str()}, {"LC_ALL", "C"}});
        const std::string ct = PydicomTestFile("CT_small.dcm");
        const fs::path out = scratch.Path() / "out";
        const std::string colour = "DCMTK's colour images cannot be loaded (" +
                                   (lib / VUVEZA_COLOUR_PLUGIN).string() + c.why;
        const std::string codecs = "DCMTK's JPEG decoders cannot be loaded (" +
                                   (lib / VUVEZA_CODECS_PLUGIN).string() + c.why;
        const struct {
            std::string file, says;
        } failing[] = {
            {"SC_rgb_rle.dcm", "has its pixels as RGB, and " + colour},
            {"JPEG-lossy.dcm", "has its pixel data as JPEG Extended, Process 2+4, and " + codecs},
        };
        // JPEG-LS is decoded by CharLS, which the DICOM plugin links.
        const std::string jpegLs = PydicomTestFile("MR_small_jpeg_ls_lossless.dcm");
        std::vector<std::string> arguments{"-j", "2",          "--size", "128x128",
                                           "-d", out.string(), ct,       jpegLs};
        for (const auto& f : failing)
            arguments.push_back(PydicomTestFile(f.file));
        const vuveza::test::ToolRun run =
            vuveza::test::RunTool(VUVEZA_OVERLAY_TOOL, arguments, scratch.Path().string());
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_TRUE(fs::exists(out / "CT_small.png")) << run.err;
        EXPECT_TRUE(fs::exists(out / "MR_small_jpeg_ls_lossless.png")) << run.err;
        for (const auto& f : failing)
            EXPECT_NE(run.err.find(PydicomTestFile(f.file) + ": " + f.says), std::string::npos)
                << f.says << "\n"
                << run.err;
    }
}

// Without a DICOM plugin the tool can use every file fails, each with the same line, and the run
// still ends with its summary; a run that reads no file does not need it.
TEST(ToolPlugins, WithoutAUsableDicomPluginEachFileFailsAndSaysWhy) {
    VUVEZA_REQUIRE_INSTALLED(fs::exists(PydicomTestFile("CT_small.dcm")),
                             "python3-pydicom's test files");
    for (const auto& c :
         UnusablePlugins<vuveza::host::DicomReading>(vuveza::host::kDicomReadingVersion)) {
        const vuveza::test::ScratchDirectory scratch("dicom-plugin");
        const fs::path lib = LibraryFolder(scratch), dicom = VUVEZA_DICOM_PLUGIN;
        if (c.library != nullptr)
            fs::copy_file(c.library, lib / dicom.filename());
        const vuveza::test::ScopedEnvironment environment(
            {{"LD_LIBRARY_PATH", lib.c_str()}, {"LC_ALL", "C"}});
        const std::string why =
            ": DCMTK cannot be loaded (" + (lib / dicom.filename()).string() + c.why;
        const fs::path out = scratch.Path() / "out";
        for (const char* jobs : {"1", "2"}) {
            const std::vector<std::string> files{PydicomTestFile("CT_small.dcm"),
                                                 PydicomTestFile("MR_small.dcm")};
            std::vector<std::string> arguments{"-j", jobs, "--size", "64x64", "-d", out.string()};
            arguments.insert(arguments.end(), files.begin(), files.end());
            const auto run =
                vuveza::test::RunTool(VUVEZA_OVERLAY_TOOL, arguments, scratch.Path().string());
            EXPECT_EQ(run.exitCode, 1) << run.err;
            for (const auto& file : files)
                EXPECT_NE(run.err.find(file + why), std::string::npos) << why << "\n" << run.err;
            EXPECT_NE(run.err.find("2 files, 0 ok, 2 failed, 0 PNGs written"), std::string::npos)
                << run.err;
        }
        EXPECT_EQ(vuveza::test::RunTool(VUVEZA_OVERLAY_TOOL, {"--version"}, scratch.Path().string())
                      .exitCode,
                  0);
    }
}

} // namespace
