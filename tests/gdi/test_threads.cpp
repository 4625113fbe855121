// Info objects of different apartments measure and draw at the same time; the stand-in's
// handle table and font caches are shared by all of them.
#include "GdiTest.h"

#include "platform/linux/gdi_diagnostics.h"

#include <atomic>
#include <thread>
#include <vector>

namespace vuveza::test {
namespace {

TEST(Threads, ConcurrentMeasuringAndDrawingAgreeWithOneThread) {
    const std::u16string texts[] = {u"Patient^Name", u"\u5C71\u7530^\u592A\u90CE",
                                    u"\u05E9\u05E8\u05D5\u05DF", u"WW: 400"};
    auto measureAll = [&](int height) {
        Font font = MakeFont(-height, "");
        Screen screen(font.get());
        std::vector<LONG> widths;
        for (const std::u16string& text : texts)
            widths.push_back(screen.Extent(text).cx);
        Canvas surface(200, 40, RGB(0, 0, 0));
        surface.Draw(font.get(), texts[1], RECT{0, 0, 200, 40}, 0, RGB(255, 255, 255), OPAQUE);
        return widths;
    };
    std::vector<std::vector<LONG>> expected;
    for (int height = 10; height < 18; ++height)
        expected.push_back(measureAll(height));

    vuveza::gdi::FlushFontCaches(); // the threads meet in cold caches
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                const int height = 10 + (t + round) % 8;
                if (measureAll(height) != expected[height - 10])
                    ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace vuveza::test
