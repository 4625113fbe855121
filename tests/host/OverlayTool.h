// vuveza-overlay run as a user runs it, in a scratch folder of its own: the fixture of the tool's
// end-to-end tests (test_tool_*.cpp), which run on both targets against the tool of their build.
#pragma once

#include "RunTool.h"
#include "vuveza/test/InstalledFiles.h"
#include "vuveza/test/ScratchDirectory.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

namespace vuveza::test {

using Json = nlohmann::json;

// The objects of a --notes run, one a line.
inline std::vector<Json> JsonLines(const std::string& text) {
    std::vector<Json> objects;
    for (const auto& line : Lines(text))
        objects.push_back(Json::parse(line));
    return objects;
}

class OverlayTool : public testing::Test {
protected:
    void SetUp() override {
        VUVEZA_REQUIRE_INSTALLED(std::filesystem::exists(PydicomTestFile("CT_small.dcm")),
                                 "python3-pydicom's test files");
        folder_.emplace("overlay");
        scratch_ = folder_->Path().string();
    }
    void TearDown() override {
        if (!folder_)
            return;
        const std::error_code error = folder_->Remove();
        EXPECT_FALSE(error) << scratch_ << ": " << error.message();
    }

    // CT_small claiming 60000 x 60000 pixels (a view that size would take 10 GB), with a window
    // of its own, so its notes need none of them.
    std::string Huge() const {
        DcmFileFormat file;
        EXPECT_TRUE(file.loadFile(PydicomTestFile("CT_small.dcm").c_str()).good());
        file.getDataset()->putAndInsertUint16(DCM_Rows, 60000);
        file.getDataset()->putAndInsertUint16(DCM_Columns, 60000);
        file.getDataset()->putAndInsertString(DCM_WindowCenter, "40");
        file.getDataset()->putAndInsertString(DCM_WindowWidth, "400");
        EXPECT_TRUE(file.saveFile(Scratch("huge.dcm").c_str(), EXS_LittleEndianExplicit).good());
        return Scratch("huge.dcm");
    }

    // The tests run in the C locale unless they name another, so dates and numbers have one
    // expected form. input: a file for the tool's standard input.
    ToolRun Run(std::vector<std::string> arguments, const std::string& input = {}) const {
        return RunIn("C", arguments, input);
    }
    ToolRun RunIn(const std::string& locale, std::vector<std::string> arguments,
                  const std::string& input = {}) const {
        vuveza::test::SetToolEnvironment("LC_ALL", locale.c_str());
        return vuveza::test::RunTool(VUVEZA_OVERLAY_TOOL, arguments, scratch_, {input, {}, {}});
    }
    std::string Scratch(const std::string& name) const {
        return (std::filesystem::path(scratch_) / name).string();
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Scratch(name), std::ios::binary) << bytes;
        return Scratch(name);
    }
    // The default configuration with another text colour, so that overlay pixels can be told
    // from the grey picture under them.
    std::string ColouredIni(const char* colour, const std::string& name = "coloured.ini") const {
        std::string ini = vuveza::test::Slurp(VUVEZA_DEFAULT_INI);
        ini = std::regex_replace(ini, std::regex("FontColor=[^\r\n]*"),
                                 std::string("FontColor=") + colour);
        return Write(name, ini);
    }

    std::optional<vuveza::test::ScratchDirectory> folder_;
    std::string scratch_; // its path
};

} // namespace vuveza::test
