// The process-wide cache of parsed configuration files and their plans: each file name is read
// from disk and planned once per loaded component, so re-initialising an Info object for every
// image costs no file I/O and no key lookups.
// Info objects of several apartment threads may initialise at once, so the cache is locked.
#pragma once

#include "vuveza/ConfigurationPlan.h"
#include "vuveza/IniFile.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vuveza::screen {

class IniFileCache {
public:
    struct ParsedFile {
        std::string name; // exactly as asked for: letter case matters
        config::IniFile content;
        config::ConfigurationPlan plan; // of content
    };

    // The parsed file of that name, parsing it on first use. A missing file parses as a file
    // without sections; a file that exists but cannot be read raises runtime_error. The file
    // stays valid until the component is unloaded.
    const config::IniFile& OpenIniFile(const std::string& name) { return Open(name).content; }
    // The same file's plan.
    const config::ConfigurationPlan& OpenPlan(const std::string& name) { return Open(name).plan; }

    // For tests: how many files were read from disk so far.
    int FilesRead() const;

    // The one cache of the component.
    static IniFileCache& Instance();

private:
    const ParsedFile& Open(const std::string& name);
    const ParsedFile& Parse(const std::string& name);

    mutable std::mutex lock_;
    std::unique_ptr<ParsedFile> current_;
    std::vector<std::unique_ptr<ParsedFile>> earlier_;
    int filesRead_ = 0;
};

// Reads a configuration file: nothing for a missing file, runtime_error for one that exists
// but cannot be read.
config::IniFile ReadIniFile(const std::string& name);

} // namespace vuveza::screen
