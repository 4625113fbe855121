// The INI cache reads each name once, swaps between files, survives a file that cannot be read
// (keeping the files read before it) and stays consistent when many threads initialise at once.
#include "screen/IniFileCache.h"
#include "vuveza/test/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using vuveza::screen::IniFileCache;

namespace {

class IniCacheTest : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        return scratch_.Write(name, text);
    }
    vuveza::test::ScratchDirectory scratch_{"ini"};
    const fs::path dir_ = scratch_.Path();
};

TEST_F(IniCacheTest, ReadsEachNameOnceAndNeverSeesLaterEdits) {
    IniFileCache cache;
    const std::string a = Write("a.ini", "[General]\nMaxFontHeight=11\n");
    const std::string b = Write("b.ini", "[General]\nMaxFontHeight=12\n");
    EXPECT_EQ(cache.OpenIniFile(a).ReadInteger("General", "MaxFontHeight", 0), 11);
    Write("a.ini", "[General]\nMaxFontHeight=99\n");
    EXPECT_EQ(cache.OpenIniFile(a).ReadInteger("General", "MaxFontHeight", 0), 11);
    EXPECT_EQ(cache.OpenIniFile(b).ReadInteger("General", "MaxFontHeight", 0), 12);
    EXPECT_EQ(cache.OpenIniFile(a).ReadInteger("General", "MaxFontHeight", 0), 11);
    EXPECT_EQ(cache.OpenIniFile(b).ReadInteger("General", "MaxFontHeight", 0), 12);
    EXPECT_EQ(cache.FilesRead(), 2);
}

TEST_F(IniCacheTest, MissingFileIsEmptyUnreadableFileFails) {
    IniFileCache cache;
    EXPECT_TRUE(cache.OpenIniFile((dir_ / "absent.ini").string()).Sections().empty());
    fs::create_directories(dir_ / "folder.ini");
    EXPECT_THROW(cache.OpenIniFile((dir_ / "folder.ini").string()), std::runtime_error);
    // The failed name left no current file behind, and the files read before it stay cached.
    EXPECT_TRUE(cache.OpenIniFile((dir_ / "absent.ini").string()).Sections().empty());
    const std::string good = Write("good.ini", "[X]\nTag=1\n");
    EXPECT_EQ(cache.OpenIniFile(good).ReadInteger("X", "Tag", 0), 1);
    EXPECT_THROW(cache.OpenIniFile((dir_ / "folder.ini").string()), std::runtime_error);
    EXPECT_TRUE(cache.OpenIniFile((dir_ / "absent.ini").string()).Sections().empty());
    EXPECT_EQ(cache.OpenIniFile(good).ReadInteger("X", "Tag", 0), 1);
    EXPECT_EQ(cache.FilesRead(), 4); // absent, good and the two failed attempts
}

TEST_F(IniCacheTest, NameDifferingInCaseIsAnotherFile) {
    IniFileCache cache;
    const std::string path = Write("Case.ini", "[X]\nTag=1\n");
    cache.OpenIniFile(path);
    fs::path upper = dir_ / "CASE.ini";
    cache.OpenIniFile(
        upper.string()); // a name of its own, read (and missing on a case-sensitive disk)
    EXPECT_EQ(cache.FilesRead(), 2);
}

TEST_F(IniCacheTest, ConcurrentInitialisationsLoseNoFile) {
    IniFileCache cache;
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i)
        names.push_back(Write("f" + std::to_string(i) + ".ini",
                              "[General]\nMaxFontHeight=" + std::to_string(10 + i) + "\n"));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 500; ++round) {
                const int i = (t + round) % 5;
                if (cache.OpenIniFile(names[i]).ReadInteger("General", "MaxFontHeight", 0) !=
                    10 + i)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(cache.FilesRead(), 5);
}

} // namespace
