// Environment variables set (or unset, with a null value) for one scope; the values they had,
// or their absence, come back at its end.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vuveza::test {

class ScopedEnvironment {
public:
    using Setting = std::pair<const char*, const char*>;

    explicit ScopedEnvironment(std::initializer_list<Setting> settings = {}) {
        for (const auto& [name, value] : settings)
            Set(name, value);
    }
    ~ScopedEnvironment() {
        // Undoes the settings newest first, so a name set twice ends at its first value: with X at
        // 1, Set to 2 and then 3 saves 1 and 2, and the walk back puts 2, then 1.
        for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved)
            Put(saved->first.c_str(), saved->second ? saved->second->c_str() : nullptr);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // Copies the old value before Put runs, because the pointer from getenv may no longer be
        // good once the environment changes.
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        Put(name, value);
    }

private:
    static void Put(const char* name, const char* value) {
#if defined(_WIN32)
        _putenv_s(name, value != nullptr ? value : "");
#else
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
#endif
    }
    // One entry for each Set, in call order; nullopt marks a variable that was absent, which the
    // destructor hands to Put as null.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace vuveza::test
