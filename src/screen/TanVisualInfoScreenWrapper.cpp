// The configuration step: the plan's "General" settings make the info screen, every entry the
// plan places for the data set's Modality makes (or extends) one note, the five viewer notes
// close the bottom-left corner, and the font is fitted last, once every note has its final text.
#include "screen/TanVisualInfoScreenWrapper.h"

#include "dicom/DataSetView.h"
#include "dicom/ValueDisplayFormatting.h"
#include "dicom/ValueToText.h"
#include "gdi/GdiText.h"
#include "geometry/Coordinates.h"
#include "overlay/FontFitting.h"
#include "overlay/NoteCutting.h"
#include "platform/text.h"
#include "screen/IniFileCache.h"
#include "screen/ShownValue.h"
#include "vuveza/ConfigurationPlan.h"
#include "vuveza/ViewerNotes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace ORN_image_impl {

using vuveza::config::ConfigurationPlan;
using vuveza::config::Corner;
using vuveza::config::GeneralSettings;
using vuveza::config::IniFile;
using vuveza::config::Placement;
using vuveza::config::SectionVisit;
using vuveza::dicom::AnsiToUtf16;
using vuveza::dicom::FormatElement;
using vuveza::gdi::OwnedFont;

namespace {

std::string TrimmedText(const ORN_dicom::TanDicomElement& element) {
    return std::string(
        vuveza::platform::TrimControlsAndBlanks(vuveza::dicom::ValueToText(element)));
}

// The style of the notes' shadows: the one for images with text burned into them when the
// configuration names one and the data set says so, else the configured one.
vuveza::config::ShadowStyle ShadowStyleFor(const GeneralSettings& general,
                                           const ORN_dicom::TanDicomDataSet& dataSet) {
    if (general.burnedInShadowStyle) {
        const auto* burnedIn =
            vuveza::dicom::FindElement(dataSet.elements, vuveza::dicom::kTagBurnedInAnnotation);
        if (burnedIn != nullptr && TrimmedText(*burnedIn) == "YES")
            return *general.burnedInShadowStyle;
    }
    return general.shadowStyle;
}

OwnedFont CreateConfiguredFont(const GeneralSettings& general) {
    if (!general.fontFace)
        return {};
    LOGFONTA description;
    std::memset(&description, 0, sizeof description);
    description.lfHeight = -general.maxFontHeight;
    description.lfWeight = general.fontWeight;
    // The face name member holds 31 characters and the NUL; longer names are cut there.
    std::strncpy(description.lfFaceName, general.fontFace->c_str(),
                 sizeof description.lfFaceName - 1);
    return OwnedFont(CreateFontIndirectA(&description));
}

} // namespace

TanVisualInfoScreenWrapper::TanVisualInfoScreenWrapper(int left, int top, int width, int height,
                                                       const char* iniFileName,
                                                       const ORN_dicom::TanDicomDataSet& dataSet)
    : TanVisualInfoScreenWrapper(left, top, width, height,
                                 vuveza::screen::IniFileCache::Instance().OpenPlan(iniFileName),
                                 dataSet) {}

TanVisualInfoScreenWrapper::TanVisualInfoScreenWrapper(int left, int top, int width, int height,
                                                       const IniFile& file,
                                                       const ORN_dicom::TanDicomDataSet& dataSet)
    : TanVisualInfoScreenWrapper(left, top, width, height, vuveza::config::PlanConfiguration(file),
                                 dataSet) {}

TanVisualInfoScreenWrapper::TanVisualInfoScreenWrapper(int left, int top, int width, int height,
                                                       const ConfigurationPlan& plan,
                                                       const ORN_dicom::TanDicomDataSet& dataSet)
    : TanVisualInfoScreenWrapper(left, top, width, height, plan, CreateConfiguredFont(plan.general),
                                 ShadowStyleFor(plan.general, dataSet), dataSet) {}

TanVisualInfoScreenWrapper::TanVisualInfoScreenWrapper(int left, int top, int width, int height,
                                                       const ConfigurationPlan& plan,
                                                       OwnedFont&& configuredFont,
                                                       vuveza::config::ShadowStyle shadowStyle,
                                                       const ORN_dicom::TanDicomDataSet& dataSet)
    : minFontHeight_(plan.general.minFontHeight), maxFontHeight_(plan.general.maxFontHeight),
      fontWeight_(plan.general.fontWeight), cutLongNotes_(plan.general.cutLongNotes),
      windowDigits_(plan.general.windowSignificantDigits),
      screen_(left, top, width, height, plan.general.spaceBetweenNotes,
              plan.general.spaceBetweenColumns, plan.general.spaceBetweenRows, true,
              static_cast<COLORREF>(plan.general.fontColor), configuredFont.Location(), nullptr,
              shadowStyle) {
    description_ = AnsiToUtf16(plan.general.description);
    configuredFont.Reset();
    {
        const TanVisualInfoScreenImpl<>::LayoutHold held(screen_);
        LoadConfiguration(plan, dataSet);
        AddViewerNotes(plan.general.hideEmptyViewerNotes);
    }
    FitToRect(left, top, width, height);
}

void TanVisualInfoScreenWrapper::LoadConfiguration(const ConfigurationPlan& plan,
                                                   const ORN_dicom::TanDicomDataSet& dataSet) {
    const auto* modalityElement =
        vuveza::dicom::FindElement(dataSet.elements, vuveza::dicom::kTagModality);
    const std::string modality =
        modalityElement != nullptr ? vuveza::dicom::ValueToText(*modalityElement) : "";
    if (!plan.visits.empty()) {
        const auto* charset =
            vuveza::dicom::FindElement(dataSet.elements, vuveza::dicom::kTagSpecificCharacterSet);
        characterSetName_ = charset != nullptr && vuveza::dicom::ValueLength(*charset) > 0
                                ? TrimmedText(*charset)
                                : "ISO_IR 6";
    }
    CornerLines lines;
    for (const Placement& placement : plan.PlacementsFor(modality))
        AddEntryNote(placement, EntryValue(*placement.visit, dataSet), lines);
}

// The display text of the first tag whose element qualifies (present, with a value whose text
// is not blank), even when that display text is empty; empty when none does.
std::u16string
TanVisualInfoScreenWrapper::EntryValue(const SectionVisit& visit,
                                       const ORN_dicom::TanDicomDataSet& dataSet) const {
    for (const std::uint32_t tag : visit.tags) {
        const auto* element = vuveza::dicom::FindElement(dataSet.elements, tag);
        if (element != nullptr && vuveza::dicom::ValueLength(*element) != 0 &&
            !TrimmedText(*element).empty())
            return FormatElement(*element, characterSetName_);
    }
    return {};
}

void TanVisualInfoScreenWrapper::AddEntryNote(const Placement& placement,
                                              std::u16string fromDataSet, CornerLines& lines) {
    const SectionVisit& visit = *placement.visit;
    if (lines.decimalSeparator.empty() && visit.decimals)
        lines.decimalSeparator = vuveza::platform::UserDecimalSeparator();
    const std::optional<std::u16string> shown =
        vuveza::screen::ShownValue(visit, fromDataSet, lines.decimalSeparator);
    const int mpr = visit.mpr ? 1 : 0;
    std::u16string descriptorText = AnsiToUtf16(visit.descriptor);

    ORN_image::iVISUAL_NOTE_SET& set = vuveza::overlay::CornerSet(screen_, placement.corner);
    bool& beganHidden = lines.beganHidden[vuveza::config::CornerIndex(placement.corner)];
    if (!shown) {
        // A hidden entry takes no line; as a part of a line it adds nothing to it.
        if (!placement.joinsLastNote)
            beganHidden = true;
        return;
    }
    const std::u16string& valueText = *shown;
    if (!placement.joinsLastNote || beganHidden) {
        // After a hidden first part this part begins the line, without the blanks that would
        // have set it off from that part.
        if (placement.joinsLastNote)
            descriptorText.erase(0, descriptorText.find_first_not_of(u' '));
        beganHidden = false;
        set.AddNote(-1).SetEntry(mpr, descriptorText.c_str(), valueText.c_str(), true);
        // The line keeps its first descriptor whole when it is cut, whatever joins it.
        LastNote(placement.corner).SetLabelLength(descriptorText.size());
        return;
    }
    // The two entries share one line: the earlier value becomes part of the descriptor.
    ORN_image::iVISUAL_NOTE& last = set.Back();
    std::u16string merged = last.GetDescriptor();
    if (!merged.empty())
        merged += last.GetDelimiter();
    merged += last.GetValue();
    merged += descriptorText;
    last.SetEntry(mpr, merged.c_str(), valueText.c_str(), true);
}

ORN_image_impl::TanVisualTextObjectNote& TanVisualInfoScreenWrapper::LastNote(Corner corner) {
    const auto last = [](auto& set) -> TanVisualTextObjectNote& {
        return set.NoteAt(set.GetCount() - 1);
    };
    switch (corner) {
    case Corner::TopLeft:
        return last(screen_.TopLeftSet());
    case Corner::TopRight:
        return last(screen_.TopRightSet());
    case Corner::BottomLeft:
        return last(screen_.BottomLeftSet());
    case Corner::BottomRight:
        break;
    }
    return last(screen_.BottomRightSet());
}

void TanVisualInfoScreenWrapper::AddViewerNotes(bool emptyTakesNoLine) {
    const std::u16string delimiter = AnsiToUtf16(std::string(vuveza::config::kViewerNoteDelimiter));
    auto& set = screen_.BottomLeftSet();
    for (const vuveza::config::ViewerNoteLine& line : vuveza::config::kViewerNotes) {
        set.AddNote(-1)
            .SetDescriptor(AnsiToUtf16(std::string(line.name)).c_str())
            .SetDelimiter(delimiter.c_str());
        set.NoteAt(set.GetCount() - 1)
            .SetTakesNoLineWhenEmpty(emptyTakesNoLine &&
                                     line.value == vuveza::config::ViewerValue::Text);
    }
}

template <class Step> auto TanVisualInfoScreenWrapper::Fitted(Step step) {
    if (cutLongNotes_)
        vuveza::overlay::ShowWholeNotes(screen_);
    const auto result = step();
    LOGFONTA font{};
    if (cutLongNotes_ && !screen_.Fits() && vuveza::gdi::ReadFont(screen_.GetFont(), font) &&
        std::abs(static_cast<std::int64_t>(font.lfHeight)) <= std::max(minFontHeight_, 1))
        vuveza::overlay::CutToFit(screen_);
    return result;
}

bool TanVisualInfoScreenWrapper::FitToRect(int left, int top, int width, int height) {
    return Fitted([&] {
        return vuveza::overlay::FitToRect(screen_, minFontHeight_, maxFontHeight_, left, top, width,
                                          height);
    });
}

TanVisualInfoScreenWrapper::Rect TanVisualInfoScreenWrapper::CurrentRect() {
    // The rectangle is the four corner points. The right and bottom corners were placed with
    // wrapping sums, so wrapping differences give back the width and height the host set,
    // however extreme.
    const int left = screen_.TopLeft->GetX(), top = screen_.TopLeft->GetY();
    return {left, top, vuveza::geometry::WrapToInt(std::int64_t{screen_.TopRight->GetX()} - left),
            vuveza::geometry::WrapToInt(std::int64_t{screen_.BottomLeft->GetY()} - top)};
}

void TanVisualInfoScreenWrapper::ReapplyRect() {
    // Giving the rectangle again reruns the fit test only.
    const Rect rect = CurrentRect();
    Fitted([&] { return screen_.SetRect(rect.left, rect.top, rect.width, rect.height); });
}

void TanVisualInfoScreenWrapper::FitAgain() {
    const Rect rect = CurrentRect();
    FitToRect(rect.left, rect.top, rect.width, rect.height);
}

void TanVisualInfoScreenWrapper::SetMinFontHeight(int height) {
    Fitted([&] {
        vuveza::overlay::SetMinFontHeight(screen_, minFontHeight_, maxFontHeight_, height);
        return true;
    });
}

void TanVisualInfoScreenWrapper::SetMaxFontHeight(int height) {
    Fitted([&] {
        vuveza::overlay::SetMaxFontHeight(screen_, minFontHeight_, maxFontHeight_, height);
        return true;
    });
}

// Intended: the weight is stored and GetFontWeight reports it, but the font in use is not
// rebuilt with it; only the fit test runs again.
void TanVisualInfoScreenWrapper::SetFontWeight(int weight) {
    if (weight == fontWeight_)
        return;
    fontWeight_ = weight;
    ReapplyRect();
}

} // namespace ORN_image_impl
