// Inside the Linux registry: the key tree, the file it lives in, and the one way to change
// it (read, change, replace atomically, all under the file lock).
#pragma once

#include "platform/text.h"
#include "platform/win32.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vuveza::platform::registry {

// Registry names compare without regard to ASCII case, as on Windows.
struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        return LessIgnoringAsciiCase(a, b);
    }
};

struct Key {
    std::map<std::string, std::string, NoCaseLess> values; // "" is the default value
    std::map<std::string, Key, NoCaseLess> subkeys;
};

using KeyPath = std::vector<std::string>;

// The key at path below root, or null.
Key* Find(Key& root, const KeyPath& path);

// The text form of the tree and back; Parse gives ERROR_BADDB with a message naming the line.
std::string Serialize(const Key& root);
LSTATUS Parse(const std::string& text, Key& root, std::string* message);

// Records a failure for LastRegistryError() and passes the code on.
LSTATUS Fail(LSTATUS code, std::string message);

// The current tree; a missing file is an empty registry.
LSTATUS Load(Key& root);

// Under the exclusive lock: loads, lets change edit the tree and say whether it changed it,
// and writes the new version when it did. The file is never written when change fails.
LSTATUS Update(const std::function<LSTATUS(Key& root, bool& changed)>& change);

} // namespace vuveza::platform::registry
