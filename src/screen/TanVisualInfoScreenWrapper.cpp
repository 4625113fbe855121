// The configuration step: the "General" settings make the info screen, every matching section
// with a tag makes (or extends) one note, the five viewer notes close the bottom-left corner,
// and the font is fitted last, once every note has its final text.
#include "screen/TanVisualInfoScreenWrapper.h"

#include "config/IniFileCache.h"
#include "dicom/DataSetView.h"
#include "dicom/ValueDisplayFormatting.h"
#include "dicom/ValueToText.h"
#include "gdi/Coordinates.h"
#include "gdi/GdiText.h"
#include "overlay/FontFitting.h"
#include "vuveza/IniFile.h"

#include <cstring>

namespace ORN_image_impl {
namespace {

using vuveza::IniFile;

constexpr const char* kGeneral = "General";

std::string TrimmedText(const ORN_dicom::TanDicomElement& element) {
    return ORN_dicom::TrimControlsAndBlanks(ORN_dicom::ValueToText(element));
}

// The configured font lives only while the wrapper is built; OwnedFont deletes it however
// construction ends.
OwnedFont CreateConfiguredFont(const IniFile& file, int maxFontHeight, int fontWeight) {
    const std::string value = file.ReadString(kGeneral, "FontName", "");
    if (value.empty())
        return {};
    const std::string face = IniFile::Unquote(value);
    LOGFONTA description;
    std::memset(&description, 0, sizeof description);
    description.lfHeight = -maxFontHeight;
    description.lfWeight = fontWeight;
    // The face name member holds 31 characters and the NUL; longer names are cut there.
    std::strncpy(description.lfFaceName, face.c_str(), sizeof description.lfFaceName - 1);
    return OwnedFont(CreateFontIndirectA(&description));
}

// "drop" (the default) or "outline", in quotes; anything else keeps the drop shadow.
ShadowStyle ReadShadowStyle(const IniFile& file) {
    const std::string style = IniFile::Unquote(file.ReadString(kGeneral, "ShadowStyle", ""));
    return style == "outline" ? ShadowStyle::Outline : ShadowStyle::Drop;
}

} // namespace

struct TanVisualInfoScreenWrapper::GeneralSettings {
    int minFontHeight;
    int maxFontHeight;
    int fontWeight;
    OwnedFont font;
    COLORREF color;
    int spaceBetweenRows;
    int spaceBetweenColumns;
    int spaceBetweenNotes;
    ShadowStyle shadowStyle;

    explicit GeneralSettings(const IniFile& file)
        : minFontHeight(file.ReadInteger(kGeneral, "MinFontHeight", 8)),
          maxFontHeight(file.ReadInteger(kGeneral, "MaxFontHeight", 20)),
          fontWeight(file.ReadInteger(kGeneral, "FontWeight", 400)),
          font(CreateConfiguredFont(file, maxFontHeight, fontWeight)),
          color(static_cast<COLORREF>(file.ReadInteger(kGeneral, "FontColor", 0xFFFFFF))),
          spaceBetweenRows(file.ReadInteger(kGeneral, "SpaceBetweenRows", 10)),
          spaceBetweenColumns(file.ReadInteger(kGeneral, "SpaceBetweenColumns", 10)),
          spaceBetweenNotes(file.ReadInteger(kGeneral, "SpaceBetweenNotes", 3)),
          shadowStyle(ReadShadowStyle(file)) {}
};

TanVisualInfoScreenWrapper::TanVisualInfoScreenWrapper(int left, int top, int width, int height,
                                                       const char* iniFileName,
                                                       const ORN_dicom::TanDicomDataSet& dataSet)
    : TanVisualInfoScreenWrapper(left, top, width, height,
                                 IniFileCache::Instance().OpenIniFile(iniFileName), dataSet) {}

TanVisualInfoScreenWrapper::TanVisualInfoScreenWrapper(int left, int top, int width, int height,
                                                       const IniFile& file,
                                                       const ORN_dicom::TanDicomDataSet& dataSet)
    : TanVisualInfoScreenWrapper(left, top, width, height, file, GeneralSettings(file), dataSet) {}

TanVisualInfoScreenWrapper::TanVisualInfoScreenWrapper(int left, int top, int width, int height,
                                                       const IniFile& file,
                                                       GeneralSettings&& general,
                                                       const ORN_dicom::TanDicomDataSet& dataSet)
    : minFontHeight_(general.minFontHeight), maxFontHeight_(general.maxFontHeight),
      fontWeight_(general.fontWeight),
      screen_(left, top, width, height, general.spaceBetweenNotes, general.spaceBetweenColumns,
              general.spaceBetweenRows, true, general.color, general.font.Location(), nullptr,
              general.shadowStyle) {
    ReadDescription(file);
    general.font.Reset();
    LoadConfiguration(file, dataSet);
    AddViewerNotes();
    FitToRect(left, top, width, height);
}

void TanVisualInfoScreenWrapper::ReadDescription(const IniFile& file) {
    std::string text = file.ReadString(kGeneral, "Description", "");
    if (!text.empty() && text.front() == '"')
        text.erase(0, 1);
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    description_ = AnsiToUtf16(text);
}

void TanVisualInfoScreenWrapper::LoadConfiguration(const IniFile& file,
                                                   const ORN_dicom::TanDicomDataSet& dataSet) {
    const auto* modalityElement = ORN_dicom::FindElement(dataSet.elements, ORN_dicom::kTagModality);
    const std::string modality = modalityElement != nullptr ? TrimmedText(*modalityElement) : "";
    if (!file.Sections().empty()) {
        const auto* charset =
            ORN_dicom::FindElement(dataSet.elements, ORN_dicom::kTagSpecificCharacterSet);
        characterSetName_ = charset != nullptr && ORN_dicom::ValueLength(*charset) > 0
                                ? TrimmedText(*charset)
                                : "ISO_IR 6";
    }
    for (const IniFile::Section& section : file.Sections()) {
        const std::string wanted(IniFile::Trim(file.ReadString(section.name, "Modality", "")));
        if (!wanted.empty() && IniFile::Unquote(wanted) != modality)
            continue;
        if (file.HasKey(section.name, "NumberOfTags") || file.HasKey(section.name, "Tag"))
            ReadTagEntry(file, section.name, dataSet);
    }
}

void TanVisualInfoScreenWrapper::ReadTagEntry(const IniFile& file, const std::string& section,
                                              const ORN_dicom::TanDicomDataSet& dataSet) {
    // An element qualifies when it is present, has a value and its text is not blank.
    auto qualifying = [&](std::int32_t tag) -> const ORN_dicom::TanDicomElement* {
        if (tag == 0)
            return nullptr;
        const auto* element =
            ORN_dicom::FindElement(dataSet.elements, static_cast<std::uint32_t>(tag));
        if (element == nullptr || ORN_dicom::ValueLength(*element) == 0 ||
            TrimmedText(*element).empty())
            return nullptr;
        return element;
    };
    std::u16string value;
    if (file.HasKey(section, "NumberOfTags")) {
        const std::int32_t count = file.ReadInteger(section, "NumberOfTags", 0);
        for (std::int32_t index = 0; index < count; ++index) {
            const auto* element =
                qualifying(file.ReadInteger(section, "Tag" + std::to_string(index), 0));
            if (element != nullptr) {
                value = FormatElement(*element, characterSetName_);
                break;
            }
        }
    } else if (const auto* element = qualifying(file.ReadInteger(section, "Tag", 0))) {
        value = FormatElement(*element, characterSetName_);
    }
    AddEntryNote(file, section, std::move(value));
}

void TanVisualInfoScreenWrapper::AddEntryNote(const IniFile& file, const std::string& section,
                                              std::u16string valueText) {
    if (valueText.empty())
        valueText = AnsiToUtf16(IniFile::Unquote(file.ReadString(section, "DefaultValue", "")));
    const std::string descriptor = IniFile::Unquote(file.ReadString(section, "Descriptor", ""));
    const std::string location = IniFile::Unquote(file.ReadString(section, "Location", ""));
    const bool samePosition = file.ReadInteger(section, "SamePosition", 0) != 0;
    const int mpr = file.ReadInteger(section, "MPR", 0) != 0 ? 1 : 0;

    ORN_image::iVISUAL_NOTE_SET* set = nullptr;
    if (location.find("TLC") != std::string::npos)
        set = screen_.TopLeft;
    else if (location.find("TRC") != std::string::npos)
        set = screen_.TopRight;
    else if (location.find("BLC") != std::string::npos)
        set = screen_.BottomLeft;
    else if (location.find("BRC") != std::string::npos)
        set = screen_.BottomRight;
    else
        return;

    const std::u16string descriptorText = AnsiToUtf16(descriptor);
    if (set->IsEmpty() || !samePosition) {
        set->AddNote(-1).SetEntry(mpr, descriptorText.c_str(), valueText.c_str(), true);
        return;
    }
    // The two entries share one line: the earlier value becomes part of the descriptor.
    ORN_image::iVISUAL_NOTE& last = set->Back();
    std::u16string merged = last.GetDescriptor();
    if (!merged.empty())
        merged += last.GetDelimiter();
    merged += last.GetValue();
    merged += descriptorText;
    last.SetEntry(mpr, merged.c_str(), valueText.c_str(), true);
}

void TanVisualInfoScreenWrapper::AddViewerNotes() {
    for (const char16_t* descriptor : {u"Zoom", u"PS", u"VOI", u"WC", u"WW"})
        screen_.BottomLeft->AddNote(-1).SetDescriptor(descriptor).SetDelimiter(u": ");
}

bool TanVisualInfoScreenWrapper::FitToRect(int left, int top, int width, int height) {
    return ORN_image_impl::FitToRect(screen_, minFontHeight_, maxFontHeight_, left, top, width,
                                     height);
}

void TanVisualInfoScreenWrapper::ReapplyRect() {
    // The rectangle is the four corner points; giving it again reruns the fit test only. The
    // right and bottom corners were placed with wrapping sums, so wrapping differences give
    // back the width and height the host set, however extreme.
    const int left = screen_.TopLeft->GetX(), top = screen_.TopLeft->GetY();
    screen_.SetRect(left, top, WrapToInt(std::int64_t{screen_.TopRight->GetX()} - left),
                    WrapToInt(std::int64_t{screen_.BottomLeft->GetY()} - top));
}

void TanVisualInfoScreenWrapper::SetMinFontHeight(int height) {
    ORN_image_impl::SetMinFontHeight(screen_, minFontHeight_, maxFontHeight_, height);
}

void TanVisualInfoScreenWrapper::SetMaxFontHeight(int height) {
    ORN_image_impl::SetMaxFontHeight(screen_, minFontHeight_, maxFontHeight_, height);
}

void TanVisualInfoScreenWrapper::SetFontWeight(int weight) {
    if (weight == fontWeight_)
        return;
    fontWeight_ = weight;
    ReapplyRect();
}

} // namespace ORN_image_impl
