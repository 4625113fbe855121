/*
 * Makes a randomly named folder, hands out paths inside it, and deletes it when the owning object
 * is destroyed.
 */
#include "TemporaryFolder.h"

#include "platform/utf8_path.h"

#include <filesystem>
#include <random>
#include <system_error>

namespace vuveza::host {

std::unique_ptr<TemporaryFolder> TemporaryFolder::Make(std::string* reason) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    std::random_device random;
    // Making the folder is the step that makes its random name this run's alone.
    for (int attempt = 0; !error && attempt < 100; ++attempt) {
        const fs::path folder = base / ("vuveza-overlay-run-" + std::to_string(random()));
        // A folder that already exists gives false without an error, so another name is tried. A
        // real error ends the loop, and a failed lookup of the base folder keeps it from starting.
        if (fs::create_directory(folder, error))
            return std::unique_ptr<TemporaryFolder>(
                new TemporaryFolder(platform::Utf8FromPath(folder)));
    }
    *reason = "no temporary folder can be made" + (error ? " (" + error.message() + ")" : "");
    return nullptr;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code error;
    // The error_code overload reports a failed removal without throwing, which would end the
    // process from a destructor.
    std::filesystem::remove_all(platform::PathFromUtf8(folder_), error);
}

std::string TemporaryFolder::Path(const std::string& name) const {
    return platform::Utf8FromPath(platform::PathFromUtf8(folder_) / platform::PathFromUtf8(name));
}

} // namespace vuveza::host
