// What an initialised Info object holds: the info screen built from one configuration file and
// one data set. Its construction is the whole configuration step; afterwards it keeps neither
// the data set nor the file, only the info screen and the few settings the host can change.
#pragma once

#include "overlay/TanVisualInfoScreenImpl.h"

#include <string>

namespace vuveza {
class IniFile;
}
namespace ORN_dicom {
struct TanDicomDataSet;
}

namespace ORN_image_impl {

class TanVisualInfoScreenWrapper {
public:
    // Raises on every failure (an unreadable file, spaces that do not fit the rectangle, a note
    // that cannot be measured); what was built is destroyed again.
    TanVisualInfoScreenWrapper(int left, int top, int width, int height, const char* iniFileName,
                               const ORN_dicom::TanDicomDataSet& dataSet);
    // The same from a parsed file, bypassing the process-wide cache (the configuration fuzz
    // target builds thousands of files a second).
    TanVisualInfoScreenWrapper(int left, int top, int width, int height,
                               const vuveza::IniFile& file,
                               const ORN_dicom::TanDicomDataSet& dataSet);
    TanVisualInfoScreenWrapper(const TanVisualInfoScreenWrapper&) = delete;
    TanVisualInfoScreenWrapper& operator=(const TanVisualInfoScreenWrapper&) = delete;

    bool FitToRect(int left, int top, int width, int height);
    void ReapplyRect();
    void SetMinFontHeight(int height);
    void SetMaxFontHeight(int height);
    void SetFontWeight(int weight);

    int GetMinFontHeight() const { return minFontHeight_; }
    int GetMaxFontHeight() const { return maxFontHeight_; }
    int GetFontWeight() const { return fontWeight_; }
    const std::u16string& GetDescription() const { return description_; }
    void SetDescription(std::u16string description) { description_ = std::move(description); }
    const std::string& GetCharacterSetName() const { return characterSetName_; }

    ORN_image::iVISUAL_INFO_SCREEN& Screen() { return screen_; }

private:
    struct GeneralSettings;
    TanVisualInfoScreenWrapper(int left, int top, int width, int height,
                               const vuveza::IniFile& file, GeneralSettings&& general,
                               const ORN_dicom::TanDicomDataSet& dataSet);

    void ReadDescription(const vuveza::IniFile& file);
    void LoadConfiguration(const vuveza::IniFile& file, const ORN_dicom::TanDicomDataSet& dataSet);
    void ReadTagEntry(const vuveza::IniFile& file, const std::string& section,
                      const ORN_dicom::TanDicomDataSet& dataSet);
    void AddEntryNote(const vuveza::IniFile& file, const std::string& section,
                      std::u16string valueText);
    void AddViewerNotes();

    std::u16string description_;
    int minFontHeight_;
    int maxFontHeight_;
    int fontWeight_;
    TanVisualInfoScreenImpl<> screen_;
    std::string characterSetName_;
};

} // namespace ORN_image_impl
