// One file's way through the job in this process, with the component and the linked DICOM
// reading: the stages it announces, which a worker's death is blamed on, end with the writer of
// the format it writes.
#include "host/job/Component.h"
#include "host/job/OverlayJob.h"
#include "host/seam/DicomReading.h"
#include "vuveza/test/InstalledFiles.h"
#include "vuveza/test/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using vuveza::host::ImageFormat;
using vuveza::host::Stage;

// Both rows send the same CT through the job, so only the format, the output name and the last
// stage differ between them.
TEST(OverlayJob, EntersEachStageOfItsWayAndWritesWithTheFormatsWriter) {
    VUVEZA_REQUIRE_INSTALLED(std::filesystem::exists(vuveza::test::PydicomTestFile("CT_small.dcm")),
                             "python3-pydicom's test files");
    vuveza::host::PrepareDicomReading();
    std::string error;
    const auto component = vuveza::host::Component::Open(VUVEZA_COMPONENT_PATH, &error);
    // Fatal, because the loop below dereferences component for each job.
    ASSERT_TRUE(component) << error;
    const vuveza::test::ScratchDirectory scratch("job");
    // Each row pairs a format with the stage that must come last and the exact text StageName must
    // give for that stage.
    const struct {
        ImageFormat format;
        const char* output;
        Stage writing;
        const char* writer;
    } cases[] = {
        {ImageFormat::Png, "ct.png", Stage::WritingPng, "the PNG writer"},
        {ImageFormat::Jpeg, "ct.jpg", Stage::WritingJpeg, "the JPEG writer"},
    };
    for (const auto& c : cases) {
        vuveza::host::JobSettings settings;
        settings.image.format = c.format;
        vuveza::host::OverlayJob job(settings, *component, VUVEZA_SOURCE_DIR "/config/default.ini");
        // Declared inside the loop so that each case starts with an empty list; the callback
        // appends to it by reference while Process runs.
        std::vector<Stage> entered;
        const auto output = (scratch.Path() / c.output).string();
        const auto report = job.Process(vuveza::test::PydicomTestFile("CT_small.dcm"), output,
                                        [&](Stage stage) { entered.push_back(stage); });
        EXPECT_TRUE(report.ok && report.written) << testing::PrintToString(report.messages);
        // The two output names differ, so the PNG of the first case cannot satisfy this check for
        // the JPEG.
        EXPECT_TRUE(std::filesystem::exists(output));
        // Comparing whole vectors makes a missing, repeated or reordered stage fail: the PNG case
        // must give exactly Reading, Decoding, Overlay, WritingPng.
        EXPECT_EQ(entered,
                  (std::vector<Stage>{Stage::Reading, Stage::Decoding, Stage::Overlay, c.writing}));
        EXPECT_STREQ(vuveza::host::StageName(c.writing), c.writer);
    }
}

} // namespace
