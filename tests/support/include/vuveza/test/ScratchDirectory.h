// A folder of its own under the temporary directory, removed with all it holds at scope end.
// Builds of several trees or presets may test at the same time, so no test uses a fixed name;
// creating the folder is the atomic step that makes its random name this test's alone.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace vuveza::test {

class ScratchDirectory {
public:
    explicit ScratchDirectory(const std::string& label) {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate = base / ("vuveza-" + label + "-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate))
                path_ = candidate;
        }
        if (path_.empty())
            throw std::runtime_error("no scratch directory can be made in " + base.string());
    }
    ~ScratchDirectory() { Remove(); }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Removes the folder with all it holds; an error when it is still there. Under wine a
    // program that has just exited, and its workers, may hold their files a while longer (on
    // a loaded machine over two seconds), so this tries again for up to ten seconds.
    std::error_code Remove() {
        std::error_code error;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!path_.empty()) {
            std::filesystem::remove_all(path_, error);
            if (!error || std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!error)
            path_.clear();
        return error;
    }

    // Writes a file inside the folder (bytes as given) and returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

} // namespace vuveza::test
