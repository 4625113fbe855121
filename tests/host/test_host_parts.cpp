// The reference host's own parts that need no component: its display list, its command line and
// the names it gives its output.
#include "Batch.h"
#include "HostDisplayList.h"
#include "Options.h"
#include "OutputNames.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using vuveza::overlay::HostDisplayList;

// An entity that logs what happens to it, so the test sees drawing order and destruction.
class LoggingEntity final : public ORN_image::iDISPLAY_ENTITY {
public:
    LoggingEntity(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}
    ~LoggingEntity() override { log_.push_back("delete " + name_); }
    bool DrawClipped(HDC, const RECT& clip, int) override {
        log_.push_back("draw " + name_ + " " + std::to_string(clip.right) + "x" +
                       std::to_string(clip.bottom));
        return !failDrawing;
    }
    bool Draw(HDC, int) override { return true; }
    bool RenderToBuffer(void*, int) override { return true; }
    COLORREF GetBackgroundColor() const override { return 0; }
    iDISPLAY_ENTITY& SetBackgroundColor(COLORREF) override { return *this; }
    bool IsTransparent() const override { return true; }
    void SetTransparent(bool) override {}
    bool IsShown() const override { return true; }
    void SetShown(bool) override {}
    const char* GetLastErrorText() const override { return ""; }
    bool failDrawing = false;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(HostDisplayList, OwnsWhatItAcceptsAndDrawsInOrder) {
    std::vector<std::string> log;
    auto* a = new LoggingEntity("a", log);
    auto* b = new LoggingEntity("b", log);
    auto* c = new LoggingEntity("c", log);
    {
        HostDisplayList list;
        ORN_image::iDISPLAY_LIST& asComponentSeesIt = list;
        EXPECT_TRUE(asComponentSeesIt.ReplaceEntity(a, nullptr));
        EXPECT_TRUE(asComponentSeesIt.ReplaceEntity(b, nullptr));
        EXPECT_TRUE(asComponentSeesIt.ReplaceEntity(c, a)); // c takes a's place, a goes
        EXPECT_EQ(log, std::vector<std::string>{"delete a"});
        EXPECT_TRUE(list.Draw(nullptr, RECT{0, 0, 64, 32}));
        EXPECT_EQ(log, (std::vector<std::string>{"delete a", "draw c 64x32", "draw b 64x32"}));
        EXPECT_TRUE(asComponentSeesIt.ReplaceEntity(nullptr, b));
        EXPECT_EQ(list.Entities(), std::vector<ORN_image::iDISPLAY_ENTITY*>{c});
        log.clear();
    }
    EXPECT_EQ(log, std::vector<std::string>{"delete c"}); // the list's end destroys the rest
}

TEST(HostDisplayList, RefusesWhatWouldLoseOrDoubleOwnAnEntity) {
    std::vector<std::string> log;
    HostDisplayList list;
    LoggingEntity outsider("outsider", log); // never accepted, so never deleted by the list
    auto* inside = new LoggingEntity("inside", log);
    ASSERT_TRUE(list.ReplaceEntity(inside, nullptr));
    EXPECT_FALSE(list.ReplaceEntity(nullptr, nullptr));
    EXPECT_FALSE(list.ReplaceEntity(nullptr, &outsider));   // not in the list
    EXPECT_FALSE(list.ReplaceEntity(&outsider, &outsider)); // not in the list
    EXPECT_FALSE(list.ReplaceEntity(inside, nullptr));      // already owned
    list.Refuse(true);
    EXPECT_FALSE(list.ReplaceEntity(&outsider, nullptr));
    EXPECT_FALSE(list.ReplaceEntity(nullptr, inside));
    list.Refuse(false);
    EXPECT_EQ(list.Entities().size(), 1u);
    EXPECT_TRUE(log.empty());
    inside->failDrawing = true;
    EXPECT_FALSE(list.Draw(nullptr, RECT{0, 0, 1, 1}));
}

TEST(OverlayBatch, DeliversInInputOrderAndRunsOnlyAWindowAhead) {
    constexpr std::size_t kFiles = 200;
    constexpr int kThreads = 4;
    std::atomic<std::size_t> delivered{0}, furthestAhead{0};
    std::vector<std::size_t> order;
    std::mutex guard;
    vuveza::overlay::RunInOrder(
        kFiles, kThreads,
        [&](std::size_t index) {
            furthestAhead = std::max<std::size_t>(furthestAhead, index - delivered);
            // Early files are slow, so later ones finish first and must wait their turn.
            std::this_thread::sleep_for(std::chrono::microseconds(index % 7 == 0 ? 2000 : 50));
            vuveza::overlay::FileReport report;
            report.message = std::to_string(index);
            return report;
        },
        [&](std::size_t index, vuveza::overlay::FileReport& report) {
            EXPECT_EQ(report.message, std::to_string(index));
            std::lock_guard lock(guard);
            order.push_back(index);
            ++delivered;
        });
    ASSERT_EQ(order.size(), kFiles);
    for (std::size_t i = 0; i < kFiles; ++i)
        EXPECT_EQ(order[i], i);
    // What waits for delivery is bounded by the threads, not by the number of files.
    EXPECT_LE(furthestAhead.load(), 4u * kThreads);
}

TEST(OverlayOptions, ReadsAFullCommandLine) {
    const auto parsed = vuveza::overlay::ParseOptions(
        {"--size", "640x480",     "--zoom=150%", "--wc",         "-600.5",  "--ww",  "1500",
         "--ps",   "PS 1",        "--voi",       "LUNG",         "--frame", "2",     "-j",
         "3",      "--png-level", "6",           "--png-filter", "paeth",   "--ini", "a.ini",
         "-d",     "out",         "--notes",     "a.dcm",        "--",      "-b.dcm"});
    ASSERT_EQ(parsed.error, "");
    const auto& o = parsed.options;
    EXPECT_EQ(o.files, (std::vector<std::string>{"a.dcm", "-b.dcm"}));
    EXPECT_EQ(*o.width, 640);
    EXPECT_EQ(*o.height, 480);
    EXPECT_DOUBLE_EQ(*o.zoom, 1.5);
    EXPECT_DOUBLE_EQ(*o.windowCenter, -600.5);
    EXPECT_DOUBLE_EQ(*o.windowWidth, 1500);
    EXPECT_EQ(*o.presentationState, "PS 1");
    EXPECT_EQ(*o.voi, "LUNG");
    EXPECT_EQ(o.frame, 2);
    EXPECT_EQ(o.jobs, 3);
    EXPECT_EQ(o.png.level, 6);
    EXPECT_EQ(o.png.filter, "paeth");
    EXPECT_EQ(o.ini, "a.ini");
    EXPECT_EQ(o.outputDirectory, "out");
    EXPECT_TRUE(o.notes);
}

TEST(OverlayOptions, ExplainsEveryBadCommandLineInOneLine) {
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"--notes"}, "no DICOM file"},
        {{"a.dcm"}, "nothing to do"},
        {{"--bogus", "a.dcm"}, "unknown option \"--bogus\""},
        {{"--notes", "--size"}, "--size needs a value"},
        {{"--notes", "--size", "512", "a.dcm"}, "WIDTHxHEIGHT"},
        {{"--notes", "--size", "0x10", "a.dcm"}, "WIDTHxHEIGHT"},
        {{"--notes", "--size", "99999x10", "a.dcm"}, "WIDTHxHEIGHT"},
        {{"--notes", "--zoom", "-1", "a.dcm"}, "--zoom wants a positive"},
        {{"--notes", "--wc", "4O", "a.dcm"}, "--wc wants a number"},
        {{"--notes", "--ww", "0", "a.dcm"}, "at least 1"},
        {{"--notes", "--frame", "0", "a.dcm"}, "--frame wants a whole number from 1"},
        {{"--notes", "-j", "many", "a.dcm"}, "--jobs wants a whole number"},
        {{"--notes", "--png-level", "10", "a.dcm"}, "from 0 to 9"},
        {{"--notes", "--png-filter", "best", "a.dcm"}, "none, sub, up, avg, paeth or all"},
        {{"--notes=yes", "a.dcm"}, "takes no value"},
        {{"-o", "x.png", "a.dcm", "b.dcm"}, "use -d DIR for many"},
        {{"-o", "x.png", "-d", "dir", "a.dcm"}, "exclude each other"},
        {{"--notes", "--registered", "--component", "x.so", "a.dcm"}, "exclude each other"},
        {{"--notes", "--lint", "a.dcm"}, "one at a time"},
    };
    for (const auto& c : cases) {
        const auto parsed = vuveza::overlay::ParseOptions(c.arguments);
        EXPECT_NE(parsed.error.find(c.says), std::string::npos)
            << testing::PrintToString(c.arguments) << " gave \"" << parsed.error << "\"";
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

TEST(OverlayOptions, HelpNamesEveryOption) {
    const std::string help = vuveza::overlay::HelpText();
    for (const char* option :
         {"--output", "--output-dir", "--notes", "--lint", "--ini", "--size", "--zoom", "--wc",
          "--ww", "--ps", "--voi", "--frame", "--component", "--registered", "--jobs",
          "--png-level", "--png-filter", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(OverlayOutputNames, FollowTheInputsAndNeverCollide) {
    vuveza::overlay::Options options;
    options.outputDirectory = "out";
    options.files = {"a/CT.dcm", "b/CT.dcm", "IM0001", "c/CT_2.dcm", "CT"};
    EXPECT_EQ(vuveza::overlay::OutputNames(options),
              (std::vector<std::string>{"out/CT.png", "out/CT_2.png", "out/IM0001.png",
                                        "out/CT_2_2.png", "out/CT_3.png"}));
}

TEST(OverlayUtf, RoundTripsAndReplacesWhatIsMalformed) {
    using vuveza::overlay::Utf16ToUtf8;
    using vuveza::overlay::Utf8ToUtf16;
    EXPECT_EQ(Utf8ToUtf16("W\xC3\xA4ng \xE7\x8E\x8B \xF0\x9F\x98\x80"),
              u"W\u00E4ng \u738B \U0001F600");
    EXPECT_EQ(Utf16ToUtf8(u"W\u00E4ng \u738B \U0001F600"),
              "W\xC3\xA4ng \xE7\x8E\x8B \xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b\xC3"),
              u"a\uFFFDb\uFFFD"); // stray and cut bytes
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF\xED\xA0\x80"),
              u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"); // overlong, surrogate
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

} // namespace
