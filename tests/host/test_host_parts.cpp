// The reference host's own parts that need no component: its display list, its command line and
// the names it gives its output.
#include "host/batch/Batch.h"
#include "host/batch/Worker.h"
#include "host/batch/WorkerProcesses.h"
#include "host/batch/report/ReportLine.h"
#include "host/cli/CgroupCpuLimit.h"
#include "host/cli/InputFiles.h"
#include "host/cli/Options.h"
#include "host/cli/OutputNames.h"
#include "host/cli/Shard.h"
#include "host/image/ImageMemory.h"
#include "host/image/ImageScaler.h"
#include "host/job/HostDisplayList.h"
#include "host/job/OverlayJob.h"
#include "host/job/ViewGeometry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using vuveza::host::Failure;
using vuveza::host::FileReport;
using vuveza::host::FileRequest;
using vuveza::host::HostDisplayList;
using vuveza::host::Stage;
using vuveza::host::StageSink;

// An entity that logs what happens to it, so the test sees drawing order and destruction.
class LoggingEntity final : public ORN_image::iDISPLAY_ENTITY {
public:
    LoggingEntity(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}
    ~LoggingEntity() { log_.push_back("delete " + name_); }
    void* ScalarDeletingDestructor(unsigned flags) override {
        return vuveza::ScalarDelete(this, flags);
    }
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
    // Plain pointers, because ReplaceEntity takes ownership of what it accepts. Deleting them here
    // as well would destroy them twice.
    auto* a = new LoggingEntity("a", log);
    auto* b = new LoggingEntity("b", log);
    auto* c = new LoggingEntity("c", log);
    {
        // The inner block ends the list's life while the log still exists, so that what its
        // destructor deletes can be checked afterwards.
        HostDisplayList list;
        ORN_image::iDISPLAY_LIST& asComponentSeesIt = list;
        EXPECT_TRUE(asComponentSeesIt.ReplaceEntity(a, nullptr));
        EXPECT_TRUE(asComponentSeesIt.ReplaceEntity(b, nullptr));
        EXPECT_TRUE(asComponentSeesIt.ReplaceEntity(c, a)); // c takes a's place, a goes
        EXPECT_EQ(log, std::vector<std::string>{"delete a"});
        EXPECT_TRUE(list.Draw(nullptr, RECT{0, 0, 64, 32}));
        EXPECT_EQ(log, (std::vector<std::string>{"delete a", "draw c 64x32", "draw b 64x32"}));
        // A null new entity with an old one removes and destroys the old; a null old entity, as
        // above, appends the new.
        EXPECT_TRUE(asComponentSeesIt.ReplaceEntity(nullptr, b));
        EXPECT_EQ(list.Entities(), std::vector<ORN_image::iDISPLAY_ENTITY*>{c});
        // Emptied so that the last check sees only the deletion made by the list's end, not the
        // earlier ones of a and b.
        log.clear();
    }
    EXPECT_EQ(log, std::vector<std::string>{"delete c"}); // the list's end destroys the rest
}

TEST(HostDisplayList, RefusesWhatWouldLoseOrDoubleOwnAnEntity) {
    std::vector<std::string> log;
    HostDisplayList list;
    // It lives on the stack, so a list that wrongly took it over would delete memory that was
    // never allocated with new.
    LoggingEntity outsider("outsider", log); // never accepted, so never deleted by the list
    auto* inside = new LoggingEntity("inside", log);
    ASSERT_TRUE(list.ReplaceEntity(inside, nullptr));
    EXPECT_FALSE(list.ReplaceEntity(nullptr, nullptr));
    EXPECT_FALSE(list.ReplaceEntity(nullptr, &outsider));   // not in the list
    EXPECT_FALSE(list.ReplaceEntity(&outsider, &outsider)); // not in the list
    // Accepting the same pointer twice would make the list delete it twice.
    EXPECT_FALSE(list.ReplaceEntity(inside, nullptr));      // already owned
    // While refusing, the list turns down removals as well as additions, and the entity it holds
    // stays where it is.
    list.Refuse(true);
    EXPECT_FALSE(list.ReplaceEntity(&outsider, nullptr));
    EXPECT_FALSE(list.ReplaceEntity(nullptr, inside));
    list.Refuse(false);
    // After all the refusals the one accepted entity is still there, and the empty log shows that
    // nothing was deleted or drawn on the way.
    EXPECT_EQ(list.Entities().size(), 1u);
    EXPECT_TRUE(log.empty());
    // One entity that cannot be drawn is enough to make the whole Draw fail.
    inside->failDrawing = true;
    EXPECT_FALSE(list.Draw(nullptr, RECT{0, 0, 1, 1}));
}

// A batch over forked workers whose handler is the test's: the file name says what to do.
struct TestBatch {
    std::vector<std::string> files;
    std::size_t workers = 4;
    std::chrono::milliseconds timeout{20000};
    std::function<FileReport(const std::string& file, const StageSink& enter)> handler;
    // Called in the supervisor each time it hands out file `index`.
    std::function<void(std::size_t index)> handingOut = [](std::size_t) {};
    // Asked by the supervisor as the batch goes: true stops it.
    std::function<bool()> stop = [] { return false; };
    std::chrono::milliseconds grace{2000};
    // Whether the delivery of file `index` succeeds.
    std::function<bool(std::size_t index)> delivered = [](std::size_t) { return true; };

    std::vector<FileReport> reports; // in delivery order
    std::vector<std::size_t> order;
    std::size_t furthestAhead = 0;
    vuveza::host::BatchOutcome outcome;

    void Run() {
        const Failure failure = [&](std::size_t index, const std::string& reason) {
            return vuveza::host::FailedFile(files[index], reason, true);
        };
        auto processes =
            vuveza::host::ForkedWorkers(workers, [&](vuveza::host::ByteStream& stream) {
                return vuveza::host::ServeFiles(
                    stream,
                    [&](const FileRequest& request, const StageSink& enter) {
                        return handler(request.file, enter);
                    },
                    [&](const FileRequest& request, const std::string& reason) {
                        return vuveza::host::FailedFile(request.file, reason, true);
                    });
            });
        vuveza::host::BatchSettings settings;
        settings.files = files.size();
        settings.fileTimeout = timeout;
        settings.stopRequested = stop;
        settings.grace = grace;
        outcome = vuveza::host::RunSupervised(
            *processes, settings,
            [&](std::size_t index) {
                handingOut(index);
                furthestAhead = std::max(furthestAhead, index - order.size());
                return FileRequest{0, files[index], "", ""};
            },
            failure,
            [&](std::size_t index, FileReport& report) {
                order.push_back(index);
                reports.push_back(report);
                return delivered(index);
            });
    }
};

FileReport Named(const std::string& file) {
    FileReport report;
    report.messages = {file};
    return report;
}

// Holds a worker until the supervisor lets it go: a pipe made before the workers are forked, so
// every worker has its ends. Wait reads one byte, Release writes it.
class Latch {
public:
    Latch() {
        if (pipe(ends_) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe");
    }
    ~Latch() {
        close(ends_[0]);
        close(ends_[1]);
    }
    // A copy would close the same two descriptors a second time, so a latch must be built where it
    // stays.
    Latch(const Latch&) = delete;
    Latch& operator=(const Latch&) = delete;
    void Wait() const {
        char byte;
        // Blocks until a byte arrives and starts again when a signal interrupts the read. A byte
        // written before the worker gets here stays in the pipe, so it does not matter which side
        // comes first.
        while (read(ends_[0], &byte, 1) < 0 && errno == EINTR) {
        }
    }
    // One byte frees one waiting worker, so a latch serves a single hold.
    void Release() const {
        const char byte = 0;
        ASSERT_EQ(write(ends_[1], &byte, 1), 1);
    }

private:
    // The read end is first and the write end second, as pipe fills them.
    int ends_[2];
};

TEST(OverlayBatch, DeliversInInputOrderAndRunsOnlyAWindowAhead) {
    TestBatch batch;
    for (int i = 0; i < 200; ++i)
        batch.files.push_back(std::to_string(i));
    // The first file and one in the middle are held until the supervisor hands out the file
    // 2 x workers after them. Only the other workers were free meanwhile, and each file handed
    // out needed a free worker, so at least workers + 1 later files were reported first and
    // had to wait for the held one.
    const std::size_t heldFiles[] = {0, 101};
    const std::size_t releasedBy = 2 * batch.workers;
    std::map<std::size_t, Latch> latches;
    for (const std::size_t held : heldFiles)
        latches[held];
    batch.handler = [&](const std::string& file, const StageSink&) {
        if (const auto latch = latches.find(std::stoul(file)); latch != latches.end())
            latch->second.Wait();
        return Named(file);
    };
    batch.handingOut = [&](std::size_t index) {
        if (index >= releasedBy)
            if (const auto latch = latches.find(index - releasedBy); latch != latches.end()) {
                EXPECT_LE(batch.order.size(), latch->first) << "delivered past a held file";
                latch->second.Release();
            }
    };
    batch.Run();
    ASSERT_EQ(batch.order.size(), batch.files.size());
    for (std::size_t i = 0; i < batch.files.size(); ++i) {
        EXPECT_EQ(batch.order[i], i);
        EXPECT_EQ(batch.reports[i].messages, std::vector<std::string>{batch.files[i]});
    }
    // What waits for delivery is bounded by the workers, not by the number of files.
    EXPECT_LE(batch.furthestAhead, 4 * batch.workers);
}

// The ways a process dies with its file, each in the middle of good files: the file is failed
// with the stage it was in and why, its worker is replaced, and every other file is done.
TEST(OverlayBatch, AFileThatKillsItsWorkerCostsThatFileAlone) {
    const struct {
        const char* file;
        const char* reason;
    } deaths[] = {
        {"segv", "the image decoder crashed (SIGSEGV)"},
        {"abort", "the DICOM reader aborted (SIGABRT)"},
        {"exit", "the component exited with status 7"},
        {"kill", "the JPEG writer was killed (SIGKILL)"},
        {"memory", "the image decoder ran out of memory"},
        {"throw", "the DICOM reader failed (unreadable)"},
        {"hang", "the DICOM reader took longer than 0.5 s (--file-timeout) and was stopped"},
    };
    TestBatch batch;
    batch.workers = 2;
    batch.timeout = std::chrono::milliseconds(500);
    for (int round = 0; round < 2; ++round)
        for (const auto& death : deaths) {
            batch.files.push_back("good" + std::to_string(batch.files.size()));
            batch.files.push_back(death.file);
        }
    batch.files.push_back("last");
    batch.handler = [](const std::string& file, const StageSink& enter) {
        enter(Stage::Reading);
        if (file == "abort")
            std::abort();
        if (file == "throw")
            throw std::runtime_error("unreadable");
        if (file == "hang")
            std::this_thread::sleep_for(std::chrono::seconds(30));
        enter(Stage::Decoding);
        if (file == "segv") {
            // As an unhandled fault ends a process, whatever a sanitizer would do with it.
            std::signal(SIGSEGV, SIG_DFL);
            std::raise(SIGSEGV);
        }
        if (file == "memory")
            throw std::bad_alloc();
        enter(Stage::Overlay);
        if (file == "exit")
            std::_Exit(7);
        enter(Stage::WritingJpeg);
        if (file == "kill")
            std::raise(SIGKILL);
        return Named(file);
    };
    batch.Run();
    ASSERT_EQ(batch.reports.size(), batch.files.size());
    std::size_t failed = 0;
    for (std::size_t i = 0; i < batch.files.size(); ++i) {
        const std::string& file = batch.files[i];
        const FileReport& report = batch.reports[i];
        const auto death = std::find_if(std::begin(deaths), std::end(deaths),
                                        [&](const auto& d) { return file == d.file; });
        if (death == std::end(deaths)) {
            EXPECT_TRUE(report.ok) << file;
            EXPECT_EQ(report.messages, std::vector<std::string>{file});
            continue;
        }
        ++failed;
        EXPECT_FALSE(report.ok) << file;
        EXPECT_EQ(report.messages, std::vector<std::string>{file + ": " + death->reason});
        const auto json = nlohmann::json::parse(report.notes);
        EXPECT_EQ(json["status"], "error");
        EXPECT_EQ(json["error"], death->reason);
    }
    EXPECT_EQ(failed, 2 * std::size(deaths));
}

// A batch asked to stop (an interruption) begins no file more, lets each worker finish the file
// it holds, delivers every report it has in input order (past the files not done), and kills
// a worker that is still at its file after the grace: that file is not done.
TEST(OverlayBatch, AStoppedBatchDeliversWhatIsDoneAndEndsItsWorkers) {
    TestBatch batch;
    constexpr std::size_t kHung = 5;
    for (std::size_t i = 0; i < 400; ++i)
        batch.files.push_back(i == kHung ? "hang" : std::to_string(i));
    batch.grace = std::chrono::milliseconds(300);
    batch.handler = [](const std::string& file, const StageSink&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(file == "hang" ? 30000 : 2));
        return Named(file);
    };
    // The stop comes while the hung file holds back the delivery of those after it.
    bool stopping = false;
    batch.handingOut = [&](std::size_t index) { stopping = stopping || index == 15; };
    batch.stop = [&] { return stopping; };
    const auto started = std::chrono::steady_clock::now();
    batch.Run();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, batch.grace);
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_TRUE(batch.outcome.stopped);
    EXPECT_EQ(batch.outcome.delivered, batch.order.size());
    EXPECT_TRUE(std::is_sorted(batch.order.begin(), batch.order.end()));
    EXPECT_EQ(std::count(batch.order.begin(), batch.order.end(), kHung), 0);
    ASSERT_GT(batch.order.size(), kHung);
    EXPECT_EQ(batch.order[kHung - 1], kHung - 1);
    EXPECT_GE(batch.order.back(), 15u); // the files handed out before the stop are done
    EXPECT_LE(batch.order.back(), kHung + 4 * batch.workers); // and none after
    for (const FileReport& report : batch.reports)
        EXPECT_TRUE(report.ok);
}

// A worker that ends normally before it begins its file (a signal to the worker alone, which
// ends it after a file or before the next) hands the file on to the next worker; a file that
// does so again fails.
TEST(OverlayBatch, AFileItsWorkerNeverBeganGoesToTheNext) {
    TestBatch batch;
    batch.workers = 2;
    batch.files = {"0", "quit once", "2", "quit always", "4"};
    // The first worker to get "quit once" leaves this behind, so the next one does not quit.
    const std::filesystem::path quitted =
        std::filesystem::path(testing::TempDir()) / ("vuveza-quitted-" + std::to_string(getpid()));
    std::filesystem::remove(quitted);
    batch.handler = [&](const std::string& file, const StageSink& enter) {
        if (file == "quit always" ||
            (file == "quit once" && std::filesystem::create_directory(quitted)))
            std::_Exit(0);
        enter(Stage::Reading);
        return Named(file);
    };
    batch.Run();
    ASSERT_EQ(batch.reports.size(), 5u);
    EXPECT_TRUE(batch.reports[1].ok);
    EXPECT_FALSE(batch.reports[3].ok);
    EXPECT_EQ(batch.reports[3].messages,
              std::vector<std::string>{"quit always: the worker ended early"});
    std::filesystem::remove(quitted);
}

// A delivery that fails (an output that cannot be written) stops the batch at that file.
TEST(OverlayBatch, AFailedDeliveryIsTheLast) {
    TestBatch batch;
    for (int i = 0; i < 200; ++i)
        batch.files.push_back(std::to_string(i));
    batch.handler = [](const std::string& file, const StageSink&) { return Named(file); };
    batch.delivered = [](std::size_t index) { return index != 10; };
    batch.Run();
    EXPECT_TRUE(batch.outcome.stopped);
    EXPECT_EQ(batch.order.size(), 11u);
    EXPECT_EQ(batch.order.back(), 10u);
}

TEST(OverlayImageMemory, RefusesWhatAFileCannotHoldOrTheLimitCannotTake) {
    using vuveza::host::CheckImageMemory;
    using vuveza::host::ImageGeometry;
    constexpr std::uint64_t kLimit = 1024ull << 20;
    const struct {
        ImageGeometry image;
        long frame;
        std::uint64_t view;
        const char* says; // empty: it may be rendered
    } cases[] = {
        {{512, 512, 1, 16, false, 512 * 512 * 2}, 1, 0, ""},
        // A frame cut short is drawn from a sixty-fourth of it, not from less.
        {{512, 512, 1, 16, false, 512 * 512 * 2 - 1}, 1, 0, ""},
        {{512, 512, 1, 16, false, 512 * 512 * 2 / 64}, 1, 0, ""},
        {{512, 512, 1, 16, false, 512 * 512 * 2 / 64 - 1}, 1, 0, "(512 KB) but holds 8 KB"},
        {{64, 64, 1, 16, false, 3 * 64 * 64 * 2}, 3, 0, ""},
        {{64, 64, 1, 16, false, 3 * 64 * 64 * 2}, 4, 0, "less than frame 4 needs"},
        {{64, 64, 1, 16, false, 3 * 64 * 64 * 2 + 64}, 4, 0, "less than frame 4 needs"},
        {{64, 64, 1, 16, false, 3 * 64 * 64 * 2 + 128}, 4, 0, ""},
        {{100, 100, 3, 8, true, 100 * 100 * 2}, 1, 0, ""}, // 4:2:2 holds two samples a pixel
        {{100, 100, 3, 8, false, 100 * 100 * 2}, 1, 0, ""},
        // One bit a pixel: frames packed without padding, so frame 3 of 10 x 10 ends at bit 300.
        {{10, 16, 1, 1, false, 20}, 1, 0, ""},
        {{10, 10, 1, 1, false, 38}, 3, 0, ""},
        {{10, 10, 1, 1, false, 25}, 3, 0, "less than frame 3 needs"},
        {{46341, 46341, 1, 16, false, 10240}, 1, 0, "declares 46341 x 46341 x 1 x 16 bits"},
        // Compressed: only the limit can be checked.
        {{46341, 46341, 1, 16, false, std::nullopt}, 1, 0, "needs about 14336 MB"},
        {{8192, 8192, 1, 16, false, std::nullopt}, 1, 0, ""}, // about 448 MB
        {{8192, 8192, 1, 16, false, std::nullopt}, 1, 16384ull * 16384 * 3, "needs about 1216 MB"},
    };
    for (const auto& c : cases) {
        const std::string reason = CheckImageMemory(c.image, c.frame, c.view, kLimit);
        const std::string what = std::to_string(c.image.columns) + "x" +
                                 std::to_string(c.image.rows) + " frame " + std::to_string(c.frame);
        if (*c.says == '\0')
            EXPECT_EQ(reason, "") << what;
        else
            EXPECT_NE(reason.find(c.says), std::string::npos) << what << ": " << reason;
    }
}

// A frame its pixel data holds only part of says how much is missing: the bytes from where the
// data ends to the end of the frame shown.
TEST(OverlayImageMemory, SaysHowMuchOfAFrameCutShortIsMissing) {
    const struct {
        vuveza::host::ImageGeometry image;
        long frame;
        const char* says; // empty: the frame is there whole
    } cases[] = {
        {{64, 64, 1, 16, false, 8130},
         1,
         "has frame 1 cut short: 62 bytes of its 8 KB are missing"},
        {{64, 64, 1, 16, false, 8192}, 1, ""},
        {{64, 64, 1, 16, false, std::nullopt}, 1, ""}, // compressed
        {{64, 64, 1, 16, false, 8192 + 4096}, 1, ""},
        {{64, 64, 1, 16, false, 8192 + 4096}, 2, "has frame 2 cut short: 4 KB of its 8 KB"},
        {{10, 10, 1, 1, false, 37}, 3, "has frame 3 cut short: 1 byte of its 13 bytes"},
    };
    for (const auto& c : cases) {
        const std::string line = vuveza::host::CutShortFrame(c.image, c.frame);
        if (*c.says == '\0')
            EXPECT_EQ(line, "") << c.frame;
        else
            EXPECT_TRUE(line.starts_with(c.says)) << line;
    }
}

// A grey picture scaled into a target of its own; the grey of each target pixel.
std::vector<int> Scaled(const std::vector<std::uint8_t>& grey, int columns, int rows, int width,
                        int height) {
    std::vector<std::uint8_t> target(static_cast<std::size_t>(width) * height * 3, 7);
    vuveza::host::ScalePicture({grey.data(), columns, rows, 1},
                               {target.data(), width * 3, width, height});
    std::vector<int> values;
    for (std::size_t i = 0; i < target.size(); i += 3) {
        EXPECT_TRUE(target[i] == target[i + 1] && target[i] == target[i + 2]);
        values.push_back(target[i]);
    }
    return values;
}

// The worked numbers: going from 3 pixels to 2, each target pixel covers 1.5 source pixels. The
// first gets (0 + 100 / 2) / 1.5 = 33 and the second (100 / 2 + 200) / 1.5 = 167. In the mixed
// case both halves, 0 with 200 and 100 with 100, average to 100 and are repeated on three rows.
TEST(OverlayImageScaler, ShrinksByAveragingWhatEachPixelCovers) {
    // One white column in four: shown four times smaller every pixel covers one white column
    // (a quarter of 255), where sampling would see all white or all black stripes.
    std::vector<std::uint8_t> stripes(64 * 16);
    // The width 64 is a multiple of 4, so i % 4 picks the same columns on every row and makes
    // upright stripes.
    for (std::size_t i = 0; i < stripes.size(); ++i)
        stripes[i] = i % 4 == 1 ? 255 : 0;
    for (int value : Scaled(stripes, 64, 16, 16, 4))
        EXPECT_NEAR(value, 64, 1);
    // A shrink by 3 / 2: the middle pixel covers half of two source pixels.
    EXPECT_EQ(Scaled({0, 100, 200}, 3, 1, 2, 1), (std::vector<int>{33, 167}));
    // Shrinking across and growing down at once: each axis on its own.
    EXPECT_EQ(Scaled({0, 200, 100, 100}, 4, 1, 2, 3),
              (std::vector<int>{100, 100, 100, 100, 100, 100}));
}

TEST(OverlayImageScaler, KeepsItsSizeAndGrowsBilinearly) {
    const std::vector<std::uint8_t> ramp{0, 60, 120, 180, 240, 30};
    std::vector<int> same(ramp.begin(), ramp.end());
    EXPECT_EQ(Scaled(ramp, 3, 2, 3, 2), same);
    // Doubled: output centres fall a quarter of the way between source centres.
    EXPECT_EQ(Scaled({0, 200}, 2, 1, 4, 1), (std::vector<int>{0, 50, 150, 200}));
    // Colour keeps its channels, red green blue in, blue green red out.
    const std::vector<std::uint8_t> red{255, 0, 10};
    std::vector<std::uint8_t> target(2 * 2 * 3);
    vuveza::host::ScalePicture({red.data(), 1, 1, 3}, {target.data(), 6, 2, 2});
    for (std::size_t i = 0; i < target.size(); i += 3)
        EXPECT_EQ(std::vector<int>(target.begin() + i, target.begin() + i + 3),
                  (std::vector<int>{10, 0, 255}));
}

// Nearest-neighbour: each target pixel is the source pixel its centre falls in, growing or
// shrinking, and nothing else: a picture of labels keeps exactly its labels.
TEST(OverlayImageScaler, NearestNeighbourDrawsEachSourcePixelAsABlock) {
    const auto nearest = [](const std::vector<std::uint8_t>& grey, int columns, int rows, int width,
                            int height) {
        std::vector<std::uint8_t> target(static_cast<std::size_t>(width) * height * 3);
        vuveza::host::ScalePicture({grey.data(), columns, rows, 1},
                                   {target.data(), width * 3, width, height},
                                   vuveza::host::ScaleFilter::Nearest);
        std::vector<int> values;
        for (std::size_t i = 0; i < target.size(); i += 3)
            values.push_back(target[i]);
        return values;
    };
    EXPECT_EQ(nearest({0, 100, 200}, 3, 1, 6, 1), (std::vector<int>{0, 0, 100, 100, 200, 200}));
    EXPECT_EQ(nearest({0, 100, 200}, 3, 1, 2, 1), (std::vector<int>{0, 200}));
    EXPECT_EQ(nearest({0, 100, 200, 50}, 2, 2, 3, 3),
              (std::vector<int>{0, 100, 100, 200, 50, 50, 200, 50, 50}));
    std::vector<std::uint8_t> labels(10 * 10);
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i] = static_cast<std::uint8_t>(40 * (i % 7));
    const std::vector<int> big = nearest(labels, 10, 10, 512, 512);
    EXPECT_EQ(std::set<int>(big.begin(), big.end()), std::set<int>(labels.begin(), labels.end()));
    const std::vector<int> smooth = Scaled(labels, 10, 10, 512, 512);
    EXPECT_GT(std::set<int>(smooth.begin(), smooth.end()).size(), 7u);
}

TEST(OverlayImageScaler, AutoDrawsLabelMapsAndEnlargementsBeyondFourTimesAsBlocks) {
    using vuveza::host::ChosenFilter;
    using vuveza::host::FilterRequest;
    using vuveza::host::ScaleFilter;
    const struct {
        FilterRequest request;
        bool labelMap;
        double across, down;
        ScaleFilter filter;
    } cases[] = {
        {FilterRequest::Auto, false, 4.0, 4.0, ScaleFilter::Smooth},
        {FilterRequest::Auto, false, 0.25, 0.25, ScaleFilter::Smooth},
        {FilterRequest::Auto, false, 4.01, 1.0, ScaleFilter::Nearest},
        {FilterRequest::Auto, false, 1.0, 8.0, ScaleFilter::Nearest},
        {FilterRequest::Auto, true, 0.5, 0.5, ScaleFilter::Nearest},
        {FilterRequest::Smooth, true, 8.0, 8.0, ScaleFilter::Smooth},
        {FilterRequest::Nearest, false, 0.5, 0.5, ScaleFilter::Nearest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChosenFilter(c.request, c.labelMap, c.across, c.down), c.filter)
            << c.labelMap << " " << c.across << " x " << c.down;
}

TEST(OverlayOptions, ReadsAFullCommandLine) {
    const auto parsed = vuveza::host::ParseOptions({"--size",      "640x480",  "--zoom=150%",
                                                    "--wc",        "-600.5",   "--ww",
                                                    "1500",        "--ps",     "PS 1",
                                                    "--voi",       "LUNG",     "--frame",
                                                    "2",           "-j",       "3",
                                                    "--png-level", "6",        "--png-filter",
                                                    "paeth",       "--ini",    "a.ini",
                                                    "-d",          "out",      "--notes",
                                                    "--shard",     "2/5",      "-q",
                                                    "-0",          "--report", "r.jsonl",
                                                    "--resume",    "r.jsonl",  "--skip-existing",
                                                    "a.dcm",       "--",       "-b.dcm"});
    ASSERT_EQ(parsed.error, "");
    const auto& o = parsed.options;
    EXPECT_EQ(o.files, (std::vector<std::string>{"a.dcm", "-b.dcm"}));
    EXPECT_EQ(*o.job.width, 640);
    EXPECT_EQ(*o.job.height, 480);
    EXPECT_DOUBLE_EQ(*o.job.zoom, 1.5);
    EXPECT_DOUBLE_EQ(*o.job.windowCenter, -600.5);
    EXPECT_DOUBLE_EQ(*o.job.windowWidth, 1500);
    EXPECT_EQ(*o.job.presentationState, "PS 1");
    EXPECT_EQ(*o.job.voi, "LUNG");
    EXPECT_EQ(o.job.frame, 2);
    EXPECT_EQ(o.jobs, 3);
    EXPECT_EQ(o.job.image.png.level, 6);
    EXPECT_EQ(o.job.image.png.filter, "paeth");
    EXPECT_EQ(o.ini, "a.ini");
    EXPECT_EQ(o.outputDirectory, "out");
    EXPECT_TRUE(o.job.notes);
    EXPECT_EQ(o.shard.k, 2u);
    EXPECT_EQ(o.shard.n, 5u);
    EXPECT_TRUE(o.quiet && o.nullSeparated && o.skipExisting);
    EXPECT_EQ(o.report, "r.jsonl");
    EXPECT_TRUE(o.job.record);
    EXPECT_EQ(o.resume, "r.jsonl");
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
        {{"--notes", "--size", "9459x9459", "a.dcm"},
         "--size 9459x9459 is more than a view may be (256 MB of pixels): at that shape at most "
         "9458x9458"},
        {{"--notes", "--size", "16384x16384", "a.dcm"}, "at that shape at most 9458x9458"},
        {{"--notes", "--zoom", "-1", "a.dcm"}, "--zoom wants a positive"},
        {{"--notes", "--wc", "4O", "a.dcm"}, "--wc wants a number"},
        {{"--notes", "--ww", "0", "a.dcm"}, "above 0"},
        {{"--notes", "--frame", "0", "a.dcm"}, "--frame wants a whole number from 1"},
        {{"--notes", "-j", "many", "a.dcm"}, "--jobs wants a whole number"},
        {{"--notes", "--png-level", "10", "a.dcm"}, "from 0 to 9"},
        {{"--notes", "--max-image-mb", "8", "a.dcm"},
         "--max-image-mb wants a whole number from 16"},
        {{"--notes", "--file-timeout", "0", "a.dcm"}, "--file-timeout wants seconds"},
        {{"--notes", "--png-filter", "best", "a.dcm"}, "none, sub, up, avg, paeth or all"},
        {{"--notes=yes", "a.dcm"}, "takes no value"},
        {{"-o", "x.png", "a.dcm", "b.dcm"}, "use -d DIR for many"},
        {{"-o", "x.png", "-d", "dir", "a.dcm"}, "exclude each other"},
        {{"--notes", "--registered", "--component", "x.so", "a.dcm"}, "exclude each other"},
        {{"--notes", "--lint", "a.dcm"}, "one at a time"},
        {{"-o", "x.tif", "a.dcm"}, "-o x.tif: the name must end in .png (PNG), or .jpg or .jpeg"},
        {{"-o", "out.d/x", "a.dcm"}, "the name must end in .png"},
        {{"-o", "x.jpg", "--format", "png", "a.dcm"}, "--format is for -d"},
        {{"-d", "out", "--format", "gif", "a.dcm"}, "--format wants png or jpeg"},
        {{"-d", "out", "--jpeg-quality", "0", "a.dcm"}, "from 1 to 100"},
        {{"--notes", "-jx", "a.dcm"}, "--jobs wants a whole number"},
        {{"--notes", "--files-from="}, "--files-from wants a file name"},
        {{"--notes", "--shard", "3", "a.dcm"}, "--shard wants K/N"},
        {{"--notes", "--shard", "0/4", "a.dcm"}, "--shard wants K/N"},
        {{"--notes", "--shard", "5/4", "a.dcm"}, "--shard wants K/N"},
        {{"--notes", "--skip-existing", "a.dcm"}, "--skip-existing skips the files whose image"},
        {{"-o", "-", "--skip-existing", "a.dcm"}, "--skip-existing skips the files whose image"},
        {{"-o", "-", "--notes", "a.dcm"}, "-o - and --notes both write to standard output"},
        {{"--lint", "--report", "r.jsonl"}, "not --lint"},
        {{"--notes", "-", "-"}, "standard input can be read once"},
        {{"--notes", "--report="}, "--report wants a file name"},
    };
    for (const auto& c : cases) {
        const auto parsed = vuveza::host::ParseOptions(c.arguments);
        EXPECT_NE(parsed.error.find(c.says), std::string::npos)
            << testing::PrintToString(c.arguments) << " gave \"" << parsed.error << "\"";
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

TEST(OverlayOptions, ShortOptionsTakeTheirValueAttachedOrApart) {
    using vuveza::host::ImageFormat;
    using vuveza::host::ParseOptions;
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"-j2", "-oout.JPEG", "a.dcm"}, {"-j", "2", "-o", "out.JPEG", "a.dcm"}}) {
        const auto parsed = ParseOptions(arguments);
        ASSERT_EQ(parsed.error, "") << testing::PrintToString(arguments);
        EXPECT_EQ(parsed.options.jobs, 2);
        EXPECT_EQ(parsed.options.outputFile, "out.JPEG");
        EXPECT_EQ(parsed.options.job.image.format, ImageFormat::Jpeg);
    }
    const auto listed = ParseOptions({"-r", "--files-from", "-", "-d", "out", "--format=jpg"});
    ASSERT_EQ(listed.error, ""); // the files come from the list
    EXPECT_TRUE(listed.options.recursive);
    EXPECT_EQ(listed.options.filesFrom, "-");
    EXPECT_EQ(listed.options.job.image.format, ImageFormat::Jpeg);
    // -r may turn one folder into many files: -o is checked once they are known.
    EXPECT_EQ(ParseOptions({"-r", "-o", "x.png", "folder"}).error, "");
    EXPECT_NE(CheckSingleOutput(ParseOptions({"-r", "-o", "x.png", "folder"}).options, 3)
                  .find("3 files were given or found"),
              std::string::npos);
}

// Every name the parser takes stands in the help as a word of its own ("-o" inside "--output"
// does not count).
TEST(OverlayOptions, HelpNamesEveryOption) {
    const std::string help = vuveza::host::HelpText();
    const auto names = vuveza::host::OptionNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names)
        EXPECT_TRUE(std::regex_search(help, std::regex("(^|[ ,])" + name + "($|[ ,=\\n])")))
            << name;
}

// Repeats are numbered in the byte order of the inputs' names ("CT" < "a/CT.dcm" <
// "b/CT.dcm"), so the list in any order names each file alike.
TEST(OverlayOutputNames, FollowTheInputsAndNeverCollide) {
    vuveza::host::Options options;
    options.outputDirectory = "out";
    options.files = {"a/CT.dcm", "b/CT.dcm", "IM0001", "c/CT_2.dcm", "CT"};
    std::map<std::string, std::string> expected;
    for (const auto& [file, name] :
         std::vector<std::pair<std::string, std::string>>{{"a/CT.dcm", "CT_2.png"},
                                                          {"b/CT.dcm", "CT_3.png"},
                                                          {"IM0001", "IM0001.png"},
                                                          {"c/CT_2.dcm", "CT_2_2.png"},
                                                          {"CT", "CT.png"}})
        expected[file] = (std::filesystem::path("out") / name).string(); // "\\" on Windows
    for (int turn = 0; turn < 5; ++turn) {
        const auto names = vuveza::host::OutputNames(options);
        for (std::size_t i = 0; i < options.files.size(); ++i)
            EXPECT_EQ(names[i], expected[options.files[i]]) << options.files[i];
        std::rotate(options.files.begin(), options.files.begin() + 2, options.files.end());
    }
}

TEST(OverlayOutputNames, MirrorWhatAFolderWalkFoundAndKeepUidNamesWhole) {
    vuveza::host::Options options;
    options.outputDirectory = "out";
    options.job.image.format = vuveza::host::ImageFormat::Jpeg;
    options.files = {"t/a/1.dcm",     "t/b/1.dcm",     "t/b/1.DCM",   "u/1.dcm",
                     "1.2.840.3.390", "1.2.840.3.391", "x/scan.dicom"};
    const std::vector<std::string> below = {"a/1.dcm", "b/1.dcm", "b/1.DCM", "1.dcm", "", "", ""};
    EXPECT_EQ(vuveza::host::OutputNames(options, below),
              (std::vector<std::string>{"out/a/1.jpg", "out/b/1_2.jpg", "out/b/1.jpg", "out/1.jpg",
                                        "out/1.2.840.3.390.jpg", "out/1.2.840.3.391.jpg",
                                        "out/scan.jpg"}));
}

TEST(OverlayInputFiles, FoldersGiveTheirFilesInOrderAndListsAddTheirLines) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testing::TempDir()) / "vuveza-inputs";
    fs::remove_all(root);
    for (const char* folder : {"t/b/c", "t/a", "t/B", "empty"})
        fs::create_directories(root / folder);
    for (const char* file : {"t/b/c/1.dcm", "t/b/1.dcm", "t/a/2", "t/a/1.dcm", "t/B/z", "t/0"})
        std::ofstream(root / file) << "x";
    fs::create_directory_symlink(root / "t", root / "t/b/loop"); // not followed

    vuveza::host::Options options;
    options.recursive = true;
    options.files = {(root / "t").string(), (root / "empty").string(), "plain.dcm"};
    options.filesFrom = "-";
    std::istringstream list("listed.dcm\r\n\n" + (root / "t/a").string() + "\n");
    vuveza::host::InputFiles inputs;
    std::string error;
    ASSERT_TRUE(vuveza::host::CollectInputFiles(options, list, &inputs, &error)) << error;
    const std::vector<std::string> below = {"0",         "B/z", "a/1.dcm", "a/2",   "b/1.dcm",
                                            "b/c/1.dcm", "",    "",        "1.dcm", "2"};
    EXPECT_EQ(inputs.below, below);
    ASSERT_EQ(inputs.files.size(), below.size());
    EXPECT_EQ(inputs.files[0], (root / "t" / "0").string());
    EXPECT_EQ(inputs.files[6], "plain.dcm");
    EXPECT_EQ(inputs.files[7], "listed.dcm");
    EXPECT_TRUE(inputs.problems.empty());

    // Without -r a folder stays one entry, reported by the batch.
    options.recursive = false;
    options.filesFrom.clear();
    ASSERT_TRUE(vuveza::host::CollectInputFiles(options, list, &inputs, &error));
    EXPECT_EQ(inputs.files, options.files);

    options.filesFrom = (root / "missing.txt").string();
    EXPECT_FALSE(vuveza::host::CollectInputFiles(options, list, &inputs, &error));
    EXPECT_NE(error.find("missing.txt: no such file"), std::string::npos) << error;
    fs::remove_all(root);
}

// The CPU quota of a process's cgroups, as a container sets it, read from a made /proc and
// cgroup tree: v2's cpu.max and v1's quota over period, in the group itself or a parent (the
// smallest holds), found below a mount whose root is not the hierarchy's, or none.
TEST(OverlayCgroupCpuLimit, ReadsTheQuotaOfTheGroupsAndTheirParents) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::path(testing::TempDir()) / ("vuveza-cgroups-" + std::to_string(getpid()));
    const auto write = [&](const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    };
    const std::string unified = (root / "unified").string(), cpu = (root / "cpu dir").string();
    const std::string mountinfo = "25 1 0:22 / " + unified + " rw - cgroup2 cgroup2 rw\n" +
                                  "26 1 0:23 /outer " +
                                  std::regex_replace(cpu, std::regex(" "), "\\040") +
                                  " rw shared:9 - cgroup cgroup rw,cpu,cpuacct\n";
    const struct {
        const char* name;
        std::string cgroup;
        std::vector<std::pair<std::string, std::string>> files;
        std::optional<double> limit;
    } cases[] = {
        {"v2 group", "0::/a/b\n", {{"unified/a/b/cpu.max", "250000 100000\n"}}, 2.5},
        {"v2 parent smaller",
         "0::/a/b\n",
         {{"unified/a/b/cpu.max", "400000 100000\n"}, {"unified/a/cpu.max", "150000 100000\n"}},
         1.5},
        {"v2 without quota", "0::/a/b\n", {{"unified/a/b/cpu.max", "max 100000\n"}}, std::nullopt},
        {"v1 below the mount's root",
         "3:cpu,cpuacct:/outer/job\n",
         {{"cpu dir/job/cpu.cfs_quota_us", "300000\n"},
          {"cpu dir/job/cpu.cfs_period_us", "100000\n"}},
         3},
        {"v1 unlimited",
         "3:cpu,cpuacct:/outer/job\n",
         {{"cpu dir/job/cpu.cfs_quota_us", "-1\n"}, {"cpu dir/job/cpu.cfs_period_us", "100000\n"}},
         std::nullopt},
        {"another controller's group", "4:memory:/x\n", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        fs::remove_all(root);
        write(root / "proc/mountinfo", mountinfo);
        write(root / "proc/cgroup", c.cgroup);
        for (const auto& [file, text] : c.files)
            write(root / file, text);
        EXPECT_EQ(vuveza::host::CgroupCpuLimit(root / "proc"), c.limit) << c.name;
    }
    fs::remove_all(root);
}

// A report line is the file's JSON object joined by what the batch knows of it, and reads back
// with the names byte for byte, also where they are not UTF-8; a file whose output was lost
// after it was done says "error". Lines that are no report lines read back as nothing.
TEST(OverlayReportLine, JoinsTheBatchsFieldsAndReadsBackWhole) {
    using vuveza::host::ReadReportLine;
    using vuveza::host::ReportLine;
    const std::string odd = "in/odd\xff\x01.dcm";
    FileReport done;
    done.notes = R"({"file":"in/a.dcm","status":"ok","visible":true,"frame":2,"corners":{}})";
    done.modality = "CT";
    done.milliseconds = 7.25;
    FileReport failed = vuveza::host::FailedFile(odd, "no such file", true);

    const auto line = nlohmann::json::parse(ReportLine(done, "out/a_2.png", 2));
    EXPECT_EQ(line["output"], "out/a_2.png");
    EXPECT_EQ(line["status"], "ok");
    EXPECT_EQ(line["modality"], "CT");
    EXPECT_EQ(line["frame"], 2);
    EXPECT_DOUBLE_EQ(line["ms"].get<double>(), 7.3);
    EXPECT_EQ(line["visible"], true);
    EXPECT_TRUE(line.contains("corners"));

    const auto lost =
        nlohmann::json::parse(ReportLine(done, "out/a_2.png", 2, "its output was lost"));
    EXPECT_EQ(lost["status"], "error");
    EXPECT_EQ(lost["error"], "its output was lost");

    const std::string oddLine = ReportLine(failed, odd + ".png", 1);
    const auto back = ReadReportLine(oddLine);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->file, odd);
    EXPECT_EQ(back->output, odd + ".png");
    EXPECT_EQ(back->status, "error");
    EXPECT_EQ(nlohmann::json::parse(oddLine)["frame"], 1);

    for (const char* notALine :
         {"", "{", "[1]", R"({"status":"ok"})", R"({"file":3,"status":"ok"})"})
        EXPECT_FALSE(ReadReportLine(notALine)) << notALine;
}

// A file's shard is a function of its name that must never change: a cluster reruns a task
// with a newer tool and must find the same files in it. The hash is pinned here (the values
// are FNV-1a 64 of the bytes through SplitMix64's finaliser, computed apart from this code),
// and it spreads names that differ only in a counter evenly.
TEST(OverlayShard, IsAFixedFunctionOfTheNameThatSpreadsEvenly) {
    using vuveza::host::ShardHash;
    using vuveza::host::ShardOf;
    EXPECT_EQ(ShardHash(""), 0xf52a15e9a9b5e89bull);
    EXPECT_EQ(ShardHash("a/CT.dcm"), 0x9f3b9fba20218023ull);
    EXPECT_EQ(ShardOf("/data/1.2.840.113619.2.55.3.390.dcm", 1000), 768u);
    std::map<unsigned, int> counts;
    for (int i = 0; i < 10000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "IM%05d", i);
        ++counts[ShardOf(name, 4)];
    }
    ASSERT_EQ(counts.size(), 4u);
    for (const auto& [shard, count] : counts)
        EXPECT_NEAR(count, 2500, 150) << shard;
}

TEST(OverlayView, SmallImagesAreEnlargedToAViewersViewAspectKept) {
    using vuveza::host::DefaultView;
    const struct {
        int columns, rows, width, height;
    } cases[] = {
        {64, 64, 512, 512},
        {80, 60, 683, 512},
        {256, 1024, 512, 2048},
        {512, 512, 512, 512},
        {600, 400, 768, 512},
        {700, 600, 700, 600},
        {1, 100, 164, 16384}, // capped
        // Larger than a view may be: the largest view of its shape.
        {20, 60000, 5, 15000},
        {12000, 12000, 9458, 9458},
        {16000, 9000, 12612, 7094},
    };
    for (const auto& c : cases) {
        const auto view = DefaultView(c.columns, c.rows);
        EXPECT_EQ(view.width, c.width) << c.columns << "x" << c.rows;
        EXPECT_EQ(view.height, c.height) << c.columns << "x" << c.rows;
    }
}

TEST(OverlayView, TheMarginInsetsAndLeavesATinyViewOnePixel) {
    using vuveza::host::InsetView;
    const struct {
        int width, height, margin, left, rectWidth, rectHeight;
    } cases[] = {
        {512, 256, 4, 4, 504, 248}, {512, 256, 0, 0, 512, 256}, {9, 40, 4, 4, 1, 32},
        {8, 40, 4, 3, 2, 34},       {1, 1, 4, 0, 1, 1},
    };
    for (const auto& c : cases) {
        const auto rect = InsetView({c.width, c.height}, c.margin);
        EXPECT_EQ(rect.left, c.left) << c.width << "x" << c.height << " " << c.margin;
        EXPECT_EQ(rect.top, c.left);
        EXPECT_EQ(rect.width, c.rectWidth);
        EXPECT_EQ(rect.height, c.rectHeight);
    }
}

TEST(OverlayView, TheSmallestShowingViewIsTheFirstTheAnswersAllow) {
    using vuveza::host::SmallestShowingView;
    using vuveza::host::ViewSize;
    // The largest 2:1 view is 13376x6688.
    for (const int needed : {129, 300, 1000, 13376}) {
        std::vector<int> asked;
        const auto found = SmallestShowingView({128, 64}, [&](const ViewSize& view) {
            asked.push_back(view.width);
            EXPECT_EQ(view.height, (view.width + 1) / 2); // the aspect is kept
            return view.width >= needed;
        });
        ASSERT_TRUE(found) << needed;
        EXPECT_EQ(found->width, needed);
        EXPECT_LE(asked.size(), 30u) << needed;
    }
    EXPECT_FALSE(SmallestShowingView({128, 64}, [](const ViewSize& view) {
        EXPECT_LE(view.width, 13376); // never more than a view may be
        return view.width > 13376;
    }));
    // The tall view stops when its height reaches the largest view.
    int widest = 0;
    EXPECT_FALSE(SmallestShowingView({100, 400}, [&](const ViewSize& view) {
        widest = std::max(widest, view.width);
        EXPECT_LE(view.height, 16384);
        return false;
    }));
    EXPECT_EQ(widest, 4096);
}

} // namespace
