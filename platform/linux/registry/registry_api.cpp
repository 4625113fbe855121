// The Reg* functions over the registry file. A handle is a number standing for a key path;
// every call finds the key again in the current version of the file, so handles never point
// into a tree another process may have replaced.
#include "registry_store.h"

#include <iterator>
#include <mutex>
#include <optional>
#include <unordered_map>

using vuveza::platform::registry::Fail;
using vuveza::platform::registry::Find;
using vuveza::platform::registry::Key;
using vuveza::platform::registry::KeyPath;
using vuveza::platform::registry::Load;
using vuveza::platform::registry::Update;

namespace {

// A process-wide table maps handle numbers to key paths, and the registry calls turn a handle back
// into its path before touching the file. Reads go through Current, which loads a private copy of
// the tree that lasts for one call. Changes go through Update, where the key is found again inside
// the callback and `changed` reports whether the tree was altered. As a handle holds only a path,
// it outlives its key: it answers ERROR_KEY_DELETED while the key is gone and works again if a key
// is created at the same path.
constexpr std::size_t kLongestName = 255;

// The table of open handles. The mutex covers only the table, not the registry tree. The
// predefined root key has no entry here.
class OpenKeys {
public:
    HKEY Add(KeyPath path) {
        std::lock_guard guard(mutex_);
        // Handle numbers are never reused, so a closed handle stays invalid; the predefined
        // key's number is skipped.
        next_ += 4;
        if (next_ == reinterpret_cast<std::uintptr_t>(HKEY_CLASSES_ROOT))
            next_ += 4;
        paths_.emplace(next_, std::move(path));
        return reinterpret_cast<HKEY>(next_);
    }
    // Returns a copy, so the caller works on without the mutex and a concurrent close cannot take
    // the path away. The predefined key stands for the empty path; an unknown or closed handle
    // gives nullopt.
    std::optional<KeyPath> PathOf(HKEY key) {
        if (key == HKEY_CLASSES_ROOT)
            return KeyPath{};
        std::lock_guard guard(mutex_);
        auto found = paths_.find(reinterpret_cast<std::uintptr_t>(key));
        if (found == paths_.end())
            return std::nullopt;
        return found->second;
    }
    bool Remove(HKEY key) {
        std::lock_guard guard(mutex_);
        return paths_.erase(reinterpret_cast<std::uintptr_t>(key)) == 1;
    }

private:
    std::mutex mutex_;
    // Numbers grow by 4 from here, so the first handle is 0x1004.
    std::uintptr_t next_ = 0x1000;
    std::unordered_map<std::uintptr_t, KeyPath> paths_;
};

OpenKeys& Handles() {
    // Never destroyed: hosts may close keys from their own static destructors.
    static auto* handles = new OpenKeys;
    return *handles;
}

// Splits "a\b\c" onto path; null and "" add nothing. False for empty names ("a\\b", "\a"),
// names over 255 characters and control characters, which no key name holds.
bool AppendSubkey(KeyPath& path, LPCSTR subKey) {
    if (subKey == nullptr || *subKey == '\0')
        return true;
    std::string_view rest(subKey);
    for (;;) {
        const std::size_t end = rest.find('\\');
        const std::string_view name = rest.substr(0, end);
        // A trailing backslash is refused too: "a\" yields "a" and then an empty name. The names
        // before the bad one are already on `path` by then, so after false the path must not be
        // used.
        if (name.empty() || name.size() > kLongestName)
            return false;
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control characters.
        for (const char c : name)
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
        path.emplace_back(name);
        if (end == std::string_view::npos)
            return true;
        rest.remove_prefix(end + 1);
    }
}

// The path of key joined with subKey and the depth of key in it, or the error to answer.
LSTATUS Resolve(HKEY key, LPCSTR subKey, KeyPath& path, std::size_t& baseDepth) {
    std::optional<KeyPath> base = Handles().PathOf(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    path = std::move(*base);
    baseDepth = path.size();
    // subKey cannot be null in the message, since AppendSubkey accepts null.
    if (!AppendSubkey(path, subKey))
        return Fail(ERROR_INVALID_PARAMETER,
                    std::string("invalid registry key name \"") + subKey + "\"");
    return ERROR_SUCCESS;
}

// The handle's key in the current version, or the error to answer.
// Resolves subKey below key into `path` and changes the file under its lock: `change` gets the
// root, the handle's own key and how deep in `path` that key is. A handle whose key another
// process deleted meanwhile answers ERROR_KEY_DELETED.
template <class Change> LSTATUS ChangeBelow(HKEY key, LPCSTR subKey, KeyPath& path, Change change) {
    std::size_t baseDepth = 0;
    if (const LSTATUS status = Resolve(key, subKey, path, baseDepth); status != ERROR_SUCCESS)
        return status;
    return Update([&](Key& root, bool& changed) -> LSTATUS {
        // The handle's own key is checked apart from the full path, so that a deleted base can be
        // told from a missing subkey. The pointer is into the tree Update passed in and is for use
        // within this callback only.
        Key* base = Find(root, KeyPath(path.begin(), path.begin() + baseDepth));
        if (base == nullptr)
            return ERROR_KEY_DELETED;
        return change(root, *base, baseDepth, changed);
    });
}

// `found` points into `root`, which the caller owns and must keep alive as long as it uses the
// key. It may be null when an error is returned.
LSTATUS Current(HKEY key, Key& root, Key*& found) {
    std::optional<KeyPath> path = Handles().PathOf(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    if (const LSTATUS loaded = Load(root); loaded != ERROR_SUCCESS)
        return loaded;
    found = Find(root, *path);
    return found != nullptr ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

LSTATUS CopyName(const std::string& name, LPSTR buffer, DWORD capacity) {
    if (buffer == nullptr)
        return ERROR_INVALID_PARAMETER;
    // The capacity counts the NUL: "Foo" needs 4. A buffer that is too small is left untouched.
    if (name.size() + 1 > capacity)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return ERROR_SUCCESS;
}

// The name of the subkey at index, or the error to answer.
LSTATUS SubkeyAt(HKEY key, DWORD index, std::string& name) {
    Key root;
    Key* found = nullptr;
    if (const LSTATUS status = Current(key, root, found); status != ERROR_SUCCESS)
        return status;
    if (index >= found->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    // The index counts entries in the tree loaded for this call, so creating or deleting subkeys
    // between two calls can shift what an index means. The name is copied out because the tree
    // goes away on return.
    auto entry = found->subkeys.begin();
    std::advance(entry, index);
    name = entry->first;
    return ERROR_SUCCESS;
}

// Turns a failed allocation into an error code, so that it does not leave the API as an exception.
// Other exception types pass through.
template <typename Body> LSTATUS Guarded(Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_OUTOFMEMORY, "registry: out of memory");
    }
}

} // namespace

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM,
                        const SECURITY_ATTRIBUTES*, PHKEY result, LPDWORD disposition) {
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return Guarded([&] {
        KeyPath path;
        bool created = false;
        const LSTATUS status =
            ChangeBelow(key, subKey, path,
                        [&](Key&, Key& base, std::size_t baseDepth, bool& changed) -> LSTATUS {
                            Key* at = &base;
                            // Starts below the handle's key and adds each name that is absent.
                            // With A present, asking for A\B\C from the root opens A and inserts B
                            // and C. An empty subkey skips the loop and just yields another handle
                            // to the same key.
                            for (std::size_t i = baseDepth; i < path.size(); ++i) {
                                auto [entry, inserted] = at->subkeys.try_emplace(path[i]);
                                created = created || inserted;
                                at = &entry->second;
                            }
                            changed = created;
                            return ERROR_SUCCESS;
                        });
        // No handle is issued and the disposition stays unwritten unless the update succeeded.
        if (status != ERROR_SUCCESS)
            return status;
        if (disposition != nullptr)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = Handles().Add(std::move(path));
        // The lambda's return type is deduced, so its returns must agree on one type; hence the
        // casts on the bare error constants.
        return static_cast<LSTATUS>(ERROR_SUCCESS);
    });
}

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return Guarded([&] {
        Key root;
        Key* base = nullptr;
        // Checked before the subkey, so a handle to a deleted key answers ERROR_KEY_DELETED rather
        // than ERROR_FILE_NOT_FOUND. The same loaded tree then serves the search for the full
        // path.
        if (const LSTATUS status = Current(key, root, base); status != ERROR_SUCCESS)
            return status;
        KeyPath path;
        std::size_t baseDepth = 0;
        if (const LSTATUS status = Resolve(key, subKey, path, baseDepth); status != ERROR_SUCCESS)
            return status;
        if (Find(root, path) == nullptr)
            return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
        *result = Handles().Add(std::move(path));
        return static_cast<LSTATUS>(ERROR_SUCCESS);
    });
}

LSTATUS RegCloseKey(HKEY key) {
    // The predefined key is not in the table, so closing it succeeds any number of times; another
    // handle closes once and is invalid after that.
    if (key == HKEY_CLASSES_ROOT)
        return ERROR_SUCCESS;
    return Handles().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data,
                       DWORD size) {
    if (type != REG_SZ)
        return Fail(ERROR_INVALID_PARAMETER, "registry: only REG_SZ values are supported");
    if (data == nullptr && size != 0)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&] {
        std::optional<KeyPath> path = Handles().PathOf(key);
        if (!path)
            return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
        // REG_SZ data ends at its NUL; a missing NUL is tolerated as Windows does.
        const char* text = reinterpret_cast<const char*>(data);
        // With size 0, data may be null and strnlen is not called; an empty string is stored.
        const std::string value(text, size == 0 ? 0 : strnlen(text, size));
        // A null name means the unnamed value, stored under "", and RegQueryValueExA maps null the
        // same way.
        const std::string name = valueName != nullptr ? valueName : "";
        return Update([&](Key& root, bool& changed) -> LSTATUS {
            Key* at = Find(root, *path);
            if (at == nullptr)
                return ERROR_KEY_DELETED;
            auto [entry, inserted] = at->values.try_emplace(name, value);
            // Must compare before the assignment below. Writing the value already stored leaves
            // `changed` false.
            changed = inserted || entry->second != value;
            entry->second = value;
            return ERROR_SUCCESS;
        });
    });
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                         LPDWORD size) {
    if (data != nullptr && size == nullptr)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&] {
        Key root;
        Key* found = nullptr;
        if (const LSTATUS status = Current(key, root, found); status != ERROR_SUCCESS)
            return status;
        auto value = found->values.find(std::string_view(valueName != nullptr ? valueName : ""));
        if (value == found->values.end())
            return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
        if (type != nullptr)
            *type = REG_SZ;
        // Counts the NUL: "abc" needs 4. The needed size is reported before the buffer is looked
        // at, so both a length query with null data and a buffer of 3, answered with
        // ERROR_MORE_DATA, tell the caller 4.
        const DWORD needed = static_cast<DWORD>(value->second.size() + 1);
        if (size == nullptr)
            return static_cast<LSTATUS>(ERROR_SUCCESS);
        const DWORD capacity = *size;
        *size = needed;
        if (data == nullptr)
            return static_cast<LSTATUS>(ERROR_SUCCESS);
        if (capacity < needed)
            return static_cast<LSTATUS>(ERROR_MORE_DATA);
        std::memcpy(data, value->second.c_str(), needed);
        return static_cast<LSTATUS>(ERROR_SUCCESS);
    });
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass,
                      LPDWORD classSize, PFILETIME lastWriteTime) {
    if (nameSize == nullptr)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&] {
        std::string found;
        if (const LSTATUS status = SubkeyAt(key, index, found); status != ERROR_SUCCESS)
            return status;
        // nameSize comes in counting the NUL and goes out without it: "Foo" needs 4 and returns 3.
        // On ERROR_MORE_DATA it keeps the caller's value.
        if (const LSTATUS status = CopyName(found, name, *nameSize); status != ERROR_SUCCESS)
            return status;
        *nameSize = static_cast<DWORD>(found.size());
        // Keys here have no class and no write time.
        if (keyClass != nullptr && classSize != nullptr && *classSize > 0)
            keyClass[0] = '\0';
        if (classSize != nullptr)
            *classSize = 0;
        if (lastWriteTime != nullptr)
            *lastWriteTime = FILETIME{0, 0};
        return static_cast<LSTATUS>(ERROR_SUCCESS);
    });
}

LSTATUS RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD size) {
    return Guarded([&] {
        std::string found;
        if (const LSTATUS status = SubkeyAt(key, index, found); status != ERROR_SUCCESS)
            return status;
        return CopyName(found, name, size);
    });
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    // An empty subkey would mean the handle's own key. Refusing it also guarantees at least one
    // name in `path`, which the end() - 1 and back() below rely on.
    if (subKey == nullptr || *subKey == '\0')
        return ERROR_INVALID_PARAMETER;
    return Guarded([&] {
        KeyPath path;
        return ChangeBelow(key, subKey, path,
                           [&](Key& root, Key&, std::size_t, bool& changed) -> LSTATUS {
                               Key* parent = Find(root, KeyPath(path.begin(), path.end() - 1));
                               if (parent == nullptr)
                                   return ERROR_FILE_NOT_FOUND;
                               auto target = parent->subkeys.find(path.back());
                               if (target == parent->subkeys.end())
                                   return ERROR_FILE_NOT_FOUND;
                               // Deletion is not recursive: subkeys must be deleted first. The
                               // key's values go with it, and handles open on it stay in the
                               // table.
                               if (!target->second.subkeys.empty())
                                   return ERROR_ACCESS_DENIED;
                               parent->subkeys.erase(target);
                               changed = true;
                               return ERROR_SUCCESS;
                           });
    });
}
