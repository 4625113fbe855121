// A folder of the tool's own in the system's temporary folder, removed with what it holds when
// it goes. The batch keeps there what has no file of its own: a copy of standard input for the
// FILE "-" (DICOM reading opens files by name, and seeks), and the image of "-o -" until it is
// written to standard output.
#pragma once

#include <memory>
#include <string>

namespace vuveza::host {

class TemporaryFolder {
public:
    // Null and *reason when none can be made.
    static std::unique_ptr<TemporaryFolder> Make(std::string* reason);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // A file's path in the folder (UTF-8).
    std::string Path(const std::string& name) const;

private:
    explicit TemporaryFolder(std::string folder) : folder_(std::move(folder)) {}
    std::string folder_;
};

} // namespace vuveza::host
