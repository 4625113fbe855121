#include "host/job/OverlayJob.h"

#include "host/batch/report/OutsideText.h"
#include "host/job/HostDisplayList.h"
#include "host/job/ViewGeometry.h"
#include "host/job/ViewSurface.h"
#include "host/seam/DicomReading.h"

#include "platform/text.h"
#include "platform/utf8_path.h"
#include "vuveza/ConfigurationPlan.h"
#include "vuveza/ViewerNotes.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <utility>

namespace vuveza::host {
namespace {

using Json = nlohmann::ordered_json;
using Info = ORN_image_com::IVisualDicomInfoEx1;

std::string Dump(const Json& json) {
    // Note texts may hold bytes that are not UTF-8; they are replaced, not fatal (and a name
    // keeps its bytes beside, PutName).
    return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string Text(const WCHAR* text) {
    return text ? vuveza::platform::Utf16ToUtf8(AsU16(text)) : std::string();
}

// What the viewer sets on the five notes at the bottom of the bottom-left corner.
struct ViewerValues {
    std::optional<double> zoom, center, width;
    std::u16string presentationState, voi;
};

void SetViewerNotes(Info& info, const ViewerValues& values) {
    if (values.zoom)
        info.SetZoom(*values.zoom);
    info.SetPS(AsWide(values.presentationState.c_str()));
    info.SetVOI(AsWide(values.voi.c_str()));
    if (values.center)
        info.SetWC(*values.center);
    if (values.width)
        info.SetWW(*values.width);
}

// The number notes have no text read-back: their texts follow from the numbers read back,
// written in the notes' own patterns, with the digits the configuration gives WC and WW. A
// number the viewer did not set is no text.
std::string ViewerNoteText(Info& info, const ViewerValues& values, config::ViewerNote note,
                           std::optional<std::int32_t> windowDigits) {
    using config::ViewerNote;
    const auto number = [&](const std::optional<double>& set, double readBack) {
        using namespace vuveza::platform;
        return set ? Utf16ToUtf8(config::ViewerNumberText(note, readBack, UserDecimalSeparator(),
                                                          windowDigits))
                   : std::string();
    };
    switch (note) {
    case ViewerNote::Zoom:
        return number(values.zoom, info.GetZoom());
    case ViewerNote::PS:
        return Text(info.GetPS());
    case ViewerNote::VOI:
        return Text(info.GetVOI());
    case ViewerNote::WC:
        return number(values.center, info.GetWC());
    case ViewerNote::WW:
        return number(values.width, info.GetWW());
    }
    return {};
}

int FontHeight(Info& info) {
    LOGFONTA font{};
    HFONT handle = info.GetFont();
    if (handle == nullptr || GetObjectA(reinterpret_cast<HGDIOBJ>(handle), sizeof font, &font) == 0)
        return 0;
    return std::abs(static_cast<int>(font.lfHeight));
}

// The getters are members of a base interface, and with their calling convention they do not
// convert to members of Info; so the member pointer keeps its own type.
template <typename Getter> Json Corner(int count, Getter text, Info& info) {
    Json notes = Json::array();
    for (int i = 0; i < count; ++i)
        notes.push_back(Text((info.*text)(i)));
    return notes;
}

std::string NotesJson(Info& info, const std::string& file, const ViewerValues& values,
                      std::optional<std::int32_t> windowDigits, const host::HostDataSet& data,
                      const std::string& hidden) {
    const host::HostDataSet::FrameSource& frame = data.Frame();
    Json json;
    PutName(json, "file", file);
    json["status"] = "ok";
    if (!data.ReadErrors().empty())
        json["readWithErrors"] = data.ReadErrors();
    json["visible"] = info.IsVisible() != 0;
    json["fontHeight"] = FontHeight(info);
    if (!hidden.empty())
        json["hidden"] = hidden;
    json["frame"] = frame.frame;
    if (!frame.fallback.empty())
        json["frameFallback"] = frame.fallback + "; the notes show the top-level values";
    json["corners"]["TLC"] = Corner(info.GetCountTLC(), &Info::GetNoteTextTLC, info);
    json["corners"]["TRC"] = Corner(info.GetCountTRC(), &Info::GetNoteTextTRC, info);
    json["corners"]["BLC"] = Corner(info.GetCountBLC(), &Info::GetNoteTextBLC, info);
    json["corners"]["BRC"] = Corner(info.GetCountBRC(), &Info::GetNoteTextBRC, info);
    Json& viewer = json["viewer"];
    for (const config::ViewerNoteLine& line : config::kViewerNotes)
        viewer[std::string(line.name)] = ViewerNoteText(info, values, line.note, windowDigits);
    return Dump(json);
}

// An Info object initialised for one rectangle, attached to a display list of its own, with the
// viewer notes set: what a viewer has once it shows an image. It detaches on the way out, before
// its list goes: the notes take their display notes back out of the list.
struct ShownOverlay {
    explicit ShownOverlay(Info& shown) : info(shown) {}
    ~ShownOverlay() {
        if (attached)
            info.Detach();
    }
    ShownOverlay(const ShownOverlay&) = delete;
    ShownOverlay& operator=(const ShownOverlay&) = delete;

    Info& info;
    HostDisplayList list;
    ORN_image::iDISPLAY_LIST* holder = &list;
    bool attached = false;
};

// Call with the component's lock held. False with *failure (and the component's *status).
// Without `attach` the overlay is only asked whether it shows: nothing is handed to the list.
bool ShowOverlay(ShownOverlay& overlay, const std::string& ini, void* dataSet,
                 const OverlayRect& rect, const ViewerValues& values, bool attach,
                 std::string* failure, std::string* status) {
    Info& info = overlay.info;
    if (!info.Initialize(rect.left, rect.top, rect.width, rect.height, ini.c_str(), dataSet)) {
        *status = info.GetStatusText();
        *failure = "the component could not build the overlay (" + *status + ")";
        return false;
    }
    if (attach && !info.Attach(&overlay.holder)) {
        *status = info.GetStatusText();
        *failure = "the overlay could not be attached (" + *status + ")";
        return false;
    }
    overlay.attached = attach;
    SetViewerNotes(info, values);
    return true;
}

std::string SizeText(const ViewSize& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Why the overlay of a view is hidden, and the smallest view of its shape that shows it, found
// by asking the component about larger views.
std::string HiddenReason(Info& info, const ViewSize& size,
                         const std::function<bool(const ViewSize&)>& shows) {
    std::string reason = "the overlay is hidden: its notes do not fit " + SizeText(size) +
                         " even at the minimum font height of " +
                         std::to_string(info.GetMinFontHeight()) + " px";
    if (const auto larger = SmallestShowingView(size, shows))
        return reason + "; --size " + SizeText(*larger) + " shows them";
    const ViewSize largest = LargestViewLike(size);
    return reason + ", nor in any view of its shape up to the largest, " + SizeText(largest);
}

// The picture's height in pixels of its own width: what a viewer's default view is shaped for.
int ShownRows(const DicomInput& input) {
    return std::max(1, static_cast<int>(std::lround(input.rows * input.pixelAspect)));
}

// The digits the configuration gives WC and WW, read by the component's own plan.
std::optional<std::int32_t> WindowDigitsOf(const std::string& ini) {
    std::ifstream stream(vuveza::platform::PathFromUtf8(ini), std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return config::PlanGeneralSettings(config::IniFile::Parse(text.str())).windowSignificantDigits;
}

} // namespace

OverlayJob::OverlayJob(const JobSettings& settings, const Component& component, std::string ini,
                       bool warmUpBeside)
    : settings_(settings), component_(component), ini_(std::move(ini)),
      windowDigits_(settings.notes || settings.record ? WindowDigitsOf(ini_) : std::nullopt),
      warmUpBeside_(warmUpBeside) {}

FileReport FailedFile(const std::string& file, const std::string& reason, bool notes,
                      const std::string& status) {
    FileReport report;
    report.ok = false;
    report.messages.push_back(file + ": " + reason);
    if (notes) {
        Json json;
        PutName(json, "file", file);
        json["status"] = status;
        json["error"] = reason;
        report.notes = Dump(json);
    }
    return report;
}

FileReport OverlayJob::Process(const std::string& file, const std::string& output,
                               const StageSink& enter, const std::string& source) {
    FileReport report;
    std::string readErrors; // set once the file is read
    const bool describe = settings_.notes || settings_.record;
    const auto fail = [&](const std::string& reason, const std::string& status = "error") {
        FileReport failed = FailedFile(
            file,
            readErrors.empty() ? reason : "read with errors (" + readErrors + ") and " + reason,
            describe, status);
        failed.modality = report.modality;
        return failed;
    };

    // Its destructor waits for the warm-up, whichever way this returns.
    std::future<void> warmingUp;
    if (std::exchange(warmUpBeside_, false))
        warmingUp = component_.WarmUp(ini_);

    std::string reason;
    enter(Stage::Reading);
    const DicomReading* dicom = OpenDicomReading(&reason);
    if (dicom == nullptr)
        return fail(reason);
    auto input = dicom->ReadDicom(source.empty() ? file : source, &reason, settings_.frame);
    if (!input)
        return fail(reason);
    report.modality = input->modality;
    readErrors = input->hostData->ReadErrors();
    if (!readErrors.empty())
        report.messages.push_back(file + ": read with errors (" + readErrors +
                                  "); what could be read is used");
    for (const std::string& assumed : input->assumed)
        report.messages.push_back(file + ": " + assumed);
    if (settings_.frame > input->frames)
        return fail("has " + std::to_string(input->frames) + " frame(s), no frame " +
                    std::to_string(settings_.frame));
    const bool wantsImage = !output.empty();
    if (wantsImage && !input->hasPixelData)
        return fail(dicom->MissingImageReason(*input));
    const bool hasImage = input->hasPixelData && input->columns > 0 && input->rows > 0;
    const ViewSize size = settings_.width ? ViewSize{*settings_.width, *settings_.height}
                          : hasImage      ? DefaultView(input->columns, ShownRows(*input))
                                          : ViewSize{kDefaultShorterSide, kDefaultShorterSide};

    // The frame is decoded for the picture, and for the window when the file gives none.
    if (wantsImage || dicom->WindowComesFromPixels(*input)) {
        const std::uint64_t viewBytes =
            wantsImage ? std::uint64_t(DibStride(size.width)) * size.height : 0;
        reason = CheckImageMemory(input->geometry, settings_.frame, viewBytes,
                                  std::uint64_t(settings_.maxImageMb) << 20);
        if (!reason.empty())
            return fail(reason);
        if (const std::string cut = CutShortFrame(input->geometry, settings_.frame); !cut.empty())
            report.messages.push_back(file + ": " + cut);
    }

    const WindowRequest request{settings_.windowCenter, settings_.windowWidth};
    ViewImage* view = nullptr;
    std::optional<Window> window;
    enter(Stage::Decoding);
    if (wantsImage) {
        view = surface_.Prepare(size.width, size.height, &reason);
        if (view == nullptr || !dicom->RenderImage(*input, settings_.frame, request,
                                                   settings_.filter, *view, &window, &reason))
            return fail(reason);
    } else {
        window = dicom->ChooseWindow(*input, settings_.frame, request);
    }

    // The values a viewer sets for a view of that size: only the fitted zoom depends on it.
    const auto valuesFor = [&](const ViewSize& shown) {
        ViewerValues values;
        values.zoom = settings_.zoom;
        if (!values.zoom && hasImage)
            values.zoom = FitScale(shown.width, shown.height, input->columns, input->rows,
                                   input->pixelAspect);
        // The window the picture is drawn with: none for a colour image, whatever was asked.
        values.center = window ? std::optional(window->center) : std::nullopt;
        values.width = window ? std::optional(window->width) : std::nullopt;
        values.presentationState =
            vuveza::platform::Utf8ToUtf16(settings_.presentationState.value_or(""));
        values.voi =
            vuveza::platform::Utf8ToUtf16(settings_.voi.value_or(input->windowExplanation));
        return values;
    };
    const auto show = [&](ShownOverlay& overlay, const ViewSize& shown, bool attach,
                          std::string* failure, std::string* status) {
        return ShowOverlay(overlay, ini_, input->hostData->InitializeArgument(),
                           InsetView(shown, settings_.margin), valuesFor(shown), attach, failure,
                           status);
    };

    enter(Stage::Overlay);
    if (warmingUp.valid())
        warmingUp.wait();
    {
        const auto lock = component_.Lock();
        if (!info_)
            info_ = component_.CreateInfo();
        if (!info_)
            return fail("the component made no Info object");
        ShownOverlay overlay(*info_.get());
        std::string status;
        if (!show(overlay, size, true, &reason, &status))
            return fail(reason, status);
        std::string hidden;
        if (!overlay.info.IsVisible()) {
            hidden = HiddenReason(overlay.info, size, [&](const ViewSize& larger) {
                const auto probed = component_.CreateInfo();
                if (!probed)
                    return false;
                ShownOverlay probe(*probed.get());
                std::string ignored;
                return show(probe, larger, false, &ignored, &ignored) && probe.info.IsVisible();
            });
            report.messages.push_back(file + ": " + hidden);
            report.fit = hidden;
        } else {
            report.fits = true;
            report.fit = "the overlay fits " + SizeText(size) + " at a font height of " +
                         std::to_string(FontHeight(overlay.info)) + " px";
        }
        if (describe)
            report.notes = NotesJson(overlay.info, file, valuesFor(size), windowDigits_,
                                     *input->hostData, hidden);
        if (wantsImage && !surface_.Draw(overlay.list, &reason))
            return fail(reason);
    }

    if (wantsImage) {
        enter(settings_.image.format == ImageFormat::Jpeg ? Stage::WritingJpeg : Stage::WritingPng);
        if (!WriteImage(*view, output, settings_.image, &reason))
            return fail(reason);
        report.written = true;
    }
    return report;
}

} // namespace vuveza::host
