// The INI cache keeps the file used last as "current" and the others in a list; asking for a
// listed file swaps it with the current one, so a viewer alternating between two
// configurations finds each in one or two comparisons.
#include "screen/IniFileCache.h"

#include "platform/path_kind.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vuveza::screen {

config::IniFile ReadIniFile(const std::string& name) {
    const auto kind = vuveza::platform::KindOfPath(name);
    if (kind == vuveza::platform::PathKind::Missing)
        return {}; // a missing configuration is no error: every setting takes its default
    std::ifstream file(name, std::ios::binary);
    if (!file || kind == vuveza::platform::PathKind::Directory)
        throw std::runtime_error("configuration file cannot be read");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        throw std::runtime_error("configuration file cannot be read");
    return config::IniFile::Parse(text);
}

const IniFileCache::ParsedFile& IniFileCache::Open(const std::string& name) {
    std::lock_guard guard(lock_);
    if (current_ && current_->name == name)
        return *current_;
    for (auto earlier = earlier_.begin(); earlier != earlier_.end(); ++earlier) {
        if ((*earlier)->name == name) {
            // After a failed read there is no current file to swap in its place.
            if (current_) {
                std::swap(*earlier, current_);
            } else {
                current_ = std::move(*earlier);
                earlier_.erase(earlier);
            }
            return *current_;
        }
    }
    if (current_)
        earlier_.push_back(std::move(current_));
    return Parse(name);
}

// After a failed read there is no current file; every file read before stays listed.
const IniFileCache::ParsedFile& IniFileCache::Parse(const std::string& name) {
    ++filesRead_;
    auto parsed = std::make_unique<ParsedFile>(ParsedFile{name, ReadIniFile(name), {}});
    parsed->plan = config::PlanConfiguration(parsed->content);
    current_ = std::move(parsed);
    return *current_;
}

int IniFileCache::FilesRead() const {
    std::lock_guard guard(lock_);
    return filesRead_;
}

IniFileCache& IniFileCache::Instance() {
    static IniFileCache cache;
    return cache;
}

} // namespace vuveza::screen
