// What an initialised Info object holds: the info screen built from one configuration file and
// one data set. Its construction is the whole configuration step; afterwards it keeps neither
// the data set nor the file, only the info screen and the few settings the host can change.
#pragma once

#include "gdi/GdiText.h"
#include "overlay/TanVisualInfoScreenImpl.h"
#include "vuveza/Corner.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vuveza::config {
class IniFile;
struct ConfigurationPlan;
struct Placement;
struct SectionVisit;
} // namespace vuveza::config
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
    // The same from a parsed file or its plan, bypassing the process-wide cache.
    TanVisualInfoScreenWrapper(int left, int top, int width, int height,
                               const vuveza::config::IniFile& file,
                               const ORN_dicom::TanDicomDataSet& dataSet);
    TanVisualInfoScreenWrapper(int left, int top, int width, int height,
                               const vuveza::config::ConfigurationPlan& plan,
                               const ORN_dicom::TanDicomDataSet& dataSet);
    TanVisualInfoScreenWrapper(const TanVisualInfoScreenWrapper&) = delete;
    TanVisualInfoScreenWrapper& operator=(const TanVisualInfoScreenWrapper&) = delete;

    bool FitToRect(int left, int top, int width, int height);
    void ReapplyRect();
    // Fits the font to the current rectangle again, as FitToRect does.
    void FitAgain();
    void SetMinFontHeight(int height);
    void SetMaxFontHeight(int height);
    void SetFontWeight(int weight);

    int GetMinFontHeight() const { return minFontHeight_; }
    int GetMaxFontHeight() const { return maxFontHeight_; }
    int GetFontWeight() const { return fontWeight_; }
    const std::u16string& GetDescription() const { return description_; }
    void SetDescription(std::u16string description) { description_ = std::move(description); }
    const std::string& GetCharacterSetName() const { return characterSetName_; }
    // The configuration's digits for WC and WW; nothing: two decimals.
    std::optional<std::int32_t> WindowSignificantDigits() const { return windowDigits_; }

    ORN_image::iVISUAL_INFO_SCREEN& Screen() { return screen_; }

private:
    struct Rect {
        int left, top, width, height;
    };
    Rect CurrentRect();

    // The configured font lives only while the wrapper is built: the info screen copies it.
    // The shadow style is the one the data set calls for.
    TanVisualInfoScreenWrapper(int left, int top, int width, int height,
                               const vuveza::config::ConfigurationPlan& plan,
                               vuveza::gdi::OwnedFont&& configuredFont,
                               vuveza::config::ShadowStyle shadowStyle,
                               const ORN_dicom::TanDicomDataSet& dataSet);

    void LoadConfiguration(const vuveza::config::ConfigurationPlan& plan,
                           const ORN_dicom::TanDicomDataSet& dataSet);
    std::u16string EntryValue(const vuveza::config::SectionVisit& visit,
                              const ORN_dicom::TanDicomDataSet& dataSet) const;
    // While the entries are read: per corner, whether its current line began with an entry that
    // HideWhenEmpty hid (so the line has no note yet); the user's decimal separator, read once.
    struct CornerLines {
        std::array<bool, vuveza::config::kCorners.size()> beganHidden{};
        std::u16string decimalSeparator;
    };
    void AddEntryNote(const vuveza::config::Placement& placement, std::u16string fromDataSet,
                      CornerLines& lines);
    // The five viewer notes at the bottom of the bottom-left corner; an empty one takes no line
    // when the configuration says so.
    void AddViewerNotes(bool emptyTakesNoLine);
    TanVisualTextObjectNote& LastNote(vuveza::config::Corner corner);
    // Runs a fitting step. With CutLongNotes the notes show their whole texts for it, and when
    // they do not fit at the smallest height afterwards, the widest are cut until they do.
    template <class Step> auto Fitted(Step step);

    std::u16string description_;
    int minFontHeight_;
    int maxFontHeight_;
    int fontWeight_;
    bool cutLongNotes_;
    std::optional<std::int32_t> windowDigits_;
    TanVisualInfoScreenImpl<> screen_;
    std::string characterSetName_;
};

} // namespace ORN_image_impl
