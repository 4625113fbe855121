// What the configuration tests share: an Info object of the loaded component, a CT data set
// made in memory, and configuration files written one per case.
#pragma once

#include "vuveza/test/ComponentFixture.h"
#include "vuveza/test/TestDataSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace vuveza::test {

inline std::u16string Text(const WCHAR* text) {
    return text != nullptr ? std::u16string(AsU16(text)) : std::u16string();
}

// Writes each configuration to a file of its own: the component caches files by name for as
// long as it is loaded, so a name is never reused with other content.
class Configuration : public testing::Test {
protected:
    void SetUp() override {
        // A folder of this run's own: builds of other trees may test at the same time.
        dir_ = std::filesystem::temp_directory_path() /
               ("vuveza-config-" + std::to_string(std::random_device{}())) /
               testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        data.Set(0x00080060, "CS", "CT")
            .Set(0x00100010, "PN", "DOE^JOHN")
            .Set(0x00100020, "LO", "12345 ")
            .Set(0x00080020, "DA", "20041017");
    }
    void TearDown() override { std::filesystem::remove_all(dir_.parent_path()); }

    std::string Ini(const std::string& text) {
        const std::filesystem::path path = dir_ / ("c" + std::to_string(files_++) + ".ini");
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    bool Initialize(const std::string& ini, int width = 640, int height = 480) {
        return info->Initialize(0, 0, width, height, ini.c_str(), data.Get()) == TRUE;
    }
    std::vector<std::u16string> TopLeft() { return Corner("TLC"); }
    // The note texts of one corner ("TLC", "TRC", "BLC" or "BRC"), top to bottom.
    std::vector<std::u16string> Corner(const std::string& corner) {
        const int count = corner == "TLC"   ? info->GetCountTLC()
                          : corner == "TRC" ? info->GetCountTRC()
                          : corner == "BLC" ? info->GetCountBLC()
                                            : info->GetCountBRC();
        std::vector<std::u16string> texts;
        for (int i = 0; i < count; ++i)
            texts.push_back(Text(corner == "TLC"   ? info->GetNoteTextTLC(i)
                                 : corner == "TRC" ? info->GetNoteTextTRC(i)
                                 : corner == "BLC" ? info->GetNoteTextBLC(i)
                                                   : info->GetNoteTextBRC(i)));
        return texts;
    }

    TestDataSet data;
    ComRef<ORN_image_com::IVisualDicomInfoEx1> info{NewInfoObject()};
    std::filesystem::path dir_;
    int files_ = 0;
};

} // namespace vuveza::test
