// The DICOM seam: everything the core of the tool (the command line, the batch, the job) asks of
// DICOM reading, as one table of functions declared once, here. Behind it is everything that
// links DCMTK: reading a file, rendering a frame, explaining the configuration by the data
// dictionary (host/dicom implements each operation, DicomReadingFunctions.h). The tests, the
// benchmarks and the Windows tool link that in (LinkedDicomReading.cpp); on Linux the tool opens
// it as a plugin at the first file (linux/LoadedDicomReading.cpp), so DCMTK and what it loads
// (libxml2, ICU, liblzma, the image libraries) load in a lone worker beside the component's
// warm-up instead of before main, and never in a supervisor that reads no file.
#pragma once

#include "host/image/ImageScaler.h"
#include "host/image/ViewImage.h"
#include "host/plugins/PluginTable.h"
#include "host/seam/DicomInput.h"
#include "host/seam/LintReport.h"
#include "vuveza/IniFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The operations, each X(result, name, parameters).
#define VUVEZA_DICOM_READING(X)                                                                    \
    /* DCMTK made ready in the process that reads: its logger silenced (the tool reports one       \
       line a file) and its data dictionary made, from the table compiled in when                  \
       dictionaryFromTable (SteerDataDictionary said so). Called once, by OpenDicomReading. */     \
    X(void, SetUpDcmtk, (bool dictionaryFromTable))                                                \
    /* The file read with the values of `frame` (from 1); nothing and the reason ("no such         \
       file", "is not a DICOM file (...)", ...) when it cannot be. */                              \
    X(std::optional<DicomInput>, ReadDicom,                                                        \
      (const std::string& path, std::string* reason, long frame))                                  \
    /* Frame (from 1) drawn with its window (a monochrome frame from its stored values in          \
       double precision, the rest by DCMTK) and fitted into view with the filter asked for         \
       (ChosenFilter), letterboxed on black (every pixel of the view is written). *used is the     \
       window the picture was drawn with (nothing for colour images). False and a reason when      \
       it cannot be rendered. */                                                                   \
    X(bool, RenderImage,                                                                           \
      (const DicomInput& input, int frame, const WindowRequest& request, FilterRequest filter,     \
       ViewImage& view, std::optional<Window>* used, std::string* reason))                         \
    /* Why a file without pixel data has no image: its transfer syntax names where the pixels      \
       are when nothing here decodes them ("has its pixel data as JPIP referenced: no              \
       decoder"). */                                                                               \
    X(std::string, MissingImageReason, (const DicomInput& input))                                  \
    /* Whether ChooseWindow decodes the frame: the file gives no window of its own. */             \
    X(bool, WindowComesFromPixels, (const DicomInput& input))                                      \
    /* The window RenderImage would use, without scaling anything: the request, else the           \
       file's window, else the span of the frame's values without their padding. Nothing for       \
       colour images, whatever the request, or when the pixel data cannot be decoded. */           \
    X(std::optional<Window>, ChooseWindow,                                                         \
      (const DicomInput& input, int frame, const WindowRequest& request))                          \
    /* --lint's explanation of ini (read from path). modalities: the Modality values of the        \
       files given (in first-seen order), or empty for an explanation that covers every            \
       Modality (the corner stacks of each one the file names). */                                 \
    X(LintReport, LintConfiguration,                                                               \
      (const config::IniFile& ini, const std::string& path,                                        \
       const std::vector<std::string>& modalities))

// The export of the DICOM plugin, which hands out its table.
#define VUVEZA_DICOM_READING_ENTRY vuveza_overlay_dicom_reading

namespace vuveza::host {

// Changed with any operation above or any type one of them takes.
inline constexpr std::uint32_t kDicomReadingVersion = 3;

struct DicomReading {
    PluginTableHead head;
#define VUVEZA_DICOM_READING_POINTER(result, name, parameters) result(*name) parameters;
    VUVEZA_DICOM_READING(VUVEZA_DICOM_READING_POINTER)
#undef VUVEZA_DICOM_READING_POINTER
};

// How DICOM reading is made ready for a batch, once, while the process has one thread (it sets
// the environment, SteerDataDictionary). Now: at once. AtFirstUse: by LoadDicomReading or the
// first OpenDicomReading, on whichever thread runs it: a lone worker does it beside its
// warm-up, a supervisor beside its own before it forks. DCMTK's JPEG and JPEG-LS decoders and
// its colour images come at the first frame that needs them (host/dicom/DcmtkParts.h).
enum class DicomReadingReady { Now, AtFirstUse };
void PrepareDicomReading(DicomReadingReady ready = DicomReadingReady::Now);

// Makes DICOM reading ready now, after PrepareDicomReading(DicomReadingReady::AtFirstUse); from
// any thread. Later calls cost nothing.
void LoadDicomReading();

// This process's DICOM reading, made ready at the first call. Null, and in *failure "DCMTK
// cannot be loaded (...why...)", when it cannot be had (on Linux: the plugin is missing, not
// ours, or of another version).
const DicomReading* OpenDicomReading(std::string* failure);

} // namespace vuveza::host
