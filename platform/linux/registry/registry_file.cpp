// The registry file: where it is, its text format, and how a change replaces it.
//
// Format (8-bit text, one item a line, '\n' line ends):
//
//   VUVEZA-REGISTRY 1
//   [CLSID\{DEACFD15-D2D8-4170-81E8-DD7C626180EF}]
//   @="VUVEZA - Visual DICOM Info Object"
//   [CLSID\{DEACFD15-D2D8-4170-81E8-DD7C626180EF}\InprocServer32]
//   @="/usr/lib/libvuveza_info.so"
//   "ThreadingModel"="Apartment"
//   END
//
// The first line names the format and its version. Every key has a line "[full\path]" below
// HKEY_CLASSES_ROOT, parents before children, followed by its values: `@=` for the default
// value or a quoted name, `=`, and the quoted data. Inside quotes \\ \" \n \r \t and \xHH
// escape; other bytes below 0x20 never appear raw. Lines starting with ';' and empty lines are
// comments. The last line is "END": a file without it was cut short and is refused, like any
// line that is none of the above. Keys named only by a path line of a descendant are created.
//
// Writers take an exclusive flock on "<file>.lock" (the file itself is replaced, so it cannot
// carry the lock), read the current version, write the new one to "<file>.tmp", fsync it,
// rename it over the file and fsync the directory. Readers take no lock: a rename is atomic,
// so they see one whole version or the other. A writer that dies before the rename leaves the
// old file and a stale "<file>.tmp" that the next writer truncates.
#include "platform/hex_digit.h"
#include "registry_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vuveza::platform {
namespace {

thread_local std::string lastError;
std::atomic<void (*)(const char*)> beforeReplace{nullptr};

constexpr std::string_view kMagic = "VUVEZA-REGISTRY 1";
constexpr std::string_view kEnd = "END";
// A registry of COM classes is a few kilobytes; anything this large is not one.
constexpr off_t kLargestFile = 16 * 1024 * 1024;

} // namespace

std::string LastRegistryError() {
    return lastError;
}

std::string RegistryFilePath() {
    const char* explicitPath = std::getenv("VUVEZA_REGISTRY");
    if (explicitPath != nullptr && *explicitPath != '\0')
        return explicitPath;
    // XDG: a relative XDG_DATA_HOME is invalid and ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::string(dataHome) + "/vuveza/registry";
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable != nullptr && *variable != '\0') {
        home = variable;
    } else {
        passwd entry;
        passwd* found = nullptr;
        char buffer[4096];
        if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
            found->pw_dir != nullptr)
            home = found->pw_dir;
    }
    if (home.empty())
        return {};
    return home + "/.local/share/vuveza/registry";
}

void SetRegistryBeforeReplaceHook(void (*hook)(const char* temporaryPath)) {
    beforeReplace = hook;
}

namespace registry {

Key* Find(Key& root, const KeyPath& path) {
    Key* key = &root;
    for (const std::string& name : path) {
        auto found = key->subkeys.find(name);
        if (found == key->subkeys.end())
            return nullptr;
        key = &found->second;
    }
    return key;
}

LSTATUS Fail(LSTATUS code, std::string message) {
    lastError = std::move(message);
    return code;
}

// --- Text form ---------------------------------------------------------------------------

namespace {

void AppendQuoted(std::string& out, const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\x";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void AppendKey(std::string& out, const Key& key, std::string& path) {
    for (const auto& [name, subkey] : key.subkeys) {
        const std::size_t mark = path.size();
        if (!path.empty())
            path += '\\';
        path += name;
        out += '[';
        out += path;
        out += "]\n";
        for (const auto& [valueName, data] : subkey.values) {
            if (valueName.empty())
                out += '@';
            else
                AppendQuoted(out, valueName);
            out += '=';
            AppendQuoted(out, data);
            out += '\n';
        }
        AppendKey(out, subkey, path);
        path.resize(mark);
    }
}

// Reads a quoted text at line[at]; leaves at behind the closing quote. False when malformed.
bool ReadQuoted(std::string_view line, std::size_t& at, std::string& text, const char** why) {
    if (at >= line.size() || line[at] != '"') {
        *why = "a quoted text was expected";
        return false;
    }
    ++at;
    text.clear();
    while (at < line.size()) {
        const char c = line[at++];
        if (c == '"')
            return true;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (at >= line.size())
            break;
        const char escaped = line[at++];
        switch (escaped) {
        case '\\':
        case '"':
            text += escaped;
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case 'x': {
            const int high = at < line.size() ? vuveza::platform::HexDigitValue(line[at]) : -1;
            const int low =
                at + 1 < line.size() ? vuveza::platform::HexDigitValue(line[at + 1]) : -1;
            if (high < 0 || low < 0) {
                *why = "a \\x escape needs two hexadecimal digits";
                return false;
            }
            text += static_cast<char>(high * 16 + low);
            at += 2;
            break;
        }
        default:
            *why = "unknown escape in a quoted text";
            return false;
        }
    }
    *why = "a quoted text is not closed";
    return false;
}

// The key a "[path]" line names, created with its parents; null when the path is malformed.
Key* KeyOfPath(Key& root, std::string_view path) {
    Key* key = &root;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('\\', start);
        const std::string_view name = path.substr(start, end - start);
        if (name.empty() || name.size() > 255)
            return nullptr;
        key = &key->subkeys.try_emplace(std::string(name)).first->second;
        if (end == std::string_view::npos)
            return key;
        start = end + 1;
    }
}

} // namespace

std::string Serialize(const Key& root) {
    std::string out(kMagic);
    out += "\n; HKEY_CLASSES_ROOT of the VUVEZA platform layer. Written atomically; while no "
           "program writes it,\n; it may be edited by hand in the format its writer "
           "documents.\n";
    std::string path;
    AppendKey(out, root, path);
    out += kEnd;
    out += '\n';
    return out;
}

LSTATUS Parse(const std::string& text, Key& root, std::string* message) {
    root = Key{};
    auto damaged = [&](std::size_t line, const std::string& why) {
        *message = "line " + std::to_string(line) + ": " + why;
        return static_cast<LSTATUS>(ERROR_BADDB);
    };
    if (text.empty())
        return damaged(1, "the file is empty (cut short?)");
    Key* current = nullptr;
    bool ended = false;
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        ++number;
        const std::size_t newline = text.find('\n', start);
        if (newline == std::string::npos)
            return damaged(number, "the last line has no line end (cut short?)");
        std::string_view line(text.data() + start, newline - start);
        start = newline + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        for (const char c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                return damaged(number, "control character outside a quoted text");
        if (number == 1) {
            if (line != kMagic)
                return damaged(number, "not a registry file (the first line is not \"" +
                                           std::string(kMagic) + "\")");
            continue;
        }
        if (ended)
            return damaged(number, "text after the END line");
        if (line.empty() || line[0] == ';')
            continue;
        if (line == kEnd) {
            ended = true;
            continue;
        }
        if (line[0] == '[') {
            if (line.size() < 3 || line.back() != ']')
                return damaged(number, "a key line is \"[path]\"");
            current = KeyOfPath(root, line.substr(1, line.size() - 2));
            if (current == nullptr)
                return damaged(number, "empty or over-long key name in the path");
            continue;
        }
        if (current == nullptr)
            return damaged(number, "value outside a key");
        std::size_t at = 0;
        std::string name, data;
        const char* why = nullptr;
        if (line[0] == '@') {
            at = 1;
        } else if (!ReadQuoted(line, at, name, &why)) {
            return damaged(number, why);
        }
        if (at >= line.size() || line[at] != '=')
            return damaged(number, "'=' expected after the value name");
        ++at;
        if (!ReadQuoted(line, at, data, &why))
            return damaged(number, why);
        if (at != line.size())
            return damaged(number, "text after the value");
        current->values[name] = std::move(data);
    }
    if (!ended)
        return damaged(number + 1, "the END line is missing (cut short?)");
    return ERROR_SUCCESS;
}

// --- File access -------------------------------------------------------------------------

namespace {

LSTATUS WriteFailure(int error, const std::string& what, const std::string& path) {
    const LSTATUS code =
        error == EACCES || error == EPERM || error == EROFS ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
    return Fail(code,
                "cannot write registry file " + path + ": " + what + ": " + std::strerror(error));
}

LSTATUS NoPath() {
    return Fail(ERROR_CANTREAD, "no registry file: neither VUVEZA_REGISTRY nor a home "
                                "directory is set");
}

LSTATUS LoadFrom(const std::string& path, Key& root) {
    root = Key{};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No file, or no folder that could hold one: an empty registry.
        if (errno == ENOENT || errno == ENOTDIR)
            return ERROR_SUCCESS;
        return Fail(ERROR_CANTREAD,
                    "cannot read registry file " + path + ": " + std::strerror(errno));
    }
    struct stat status;
    std::string text;
    int error = 0;
    if (fstat(fd, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        error = EISDIR;
    } else if (status.st_size > kLargestFile) {
        close(fd);
        return Fail(ERROR_BADDB, "registry file " + path +
                                     " is damaged: larger than any "
                                     "registry");
    } else {
        text.resize(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t got = read(fd, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                error = got < 0 ? errno : EIO;
                break;
            }
            done += static_cast<std::size_t>(got);
        }
    }
    close(fd);
    if (error != 0)
        return Fail(ERROR_CANTREAD,
                    "cannot read registry file " + path + ": " + std::strerror(error));
    std::string why;
    if (Parse(text, root, &why) != ERROR_SUCCESS) {
        root = Key{};
        return Fail(ERROR_BADDB, "registry file " + path + " is damaged at " + why);
    }
    return ERROR_SUCCESS;
}

// mkdir -p of the file's folder.
int MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

LSTATUS Replace(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return WriteFailure(errno, "creating " + temporary, path);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            const int error = put < 0 ? errno : EIO;
            close(fd);
            unlink(temporary.c_str());
            return WriteFailure(error, "writing " + temporary, path);
        }
        done += static_cast<std::size_t>(put);
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        return WriteFailure(error, "flushing " + temporary, path);
    }
    if (auto hook = beforeReplace.load())
        hook(temporary.c_str());
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        return WriteFailure(error, "replacing it", path);
    }
    // The rename itself lives in the folder: flush it too, or a crash may forget it.
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return ERROR_SUCCESS;
}

} // namespace

LSTATUS Load(Key& root) {
    const std::string path = RegistryFilePath();
    if (path.empty()) {
        root = Key{};
        return NoPath();
    }
    return LoadFrom(path, root);
}

LSTATUS Update(const std::function<LSTATUS(Key& root, bool& changed)>& change) {
    const std::string path = RegistryFilePath();
    if (path.empty())
        return NoPath();
    if (const int error = MakeFolders(path); error != 0)
        return WriteFailure(error, "creating its folder", path);
    const std::string lockPath = path + ".lock";
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0)
        return WriteFailure(errno, "creating " + lockPath, path);
    int locked;
    do
        locked = flock(lock, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        close(lock);
        return WriteFailure(error, "locking " + lockPath, path);
    }
    LSTATUS result;
    try {
        Key root;
        bool changed = false;
        result = LoadFrom(path, root);
        if (result == ERROR_SUCCESS)
            result = change(root, changed);
        if (result == ERROR_SUCCESS && changed) {
            if (fault::ShouldFail(fault::Site::RegistryWrite))
                result = Fail(ERROR_CANTWRITE,
                              "cannot write registry file " + path + ": injected fault");
            else
                result = Replace(path, Serialize(root));
        }
    } catch (const std::bad_alloc&) {
        result = Fail(ERROR_OUTOFMEMORY, "registry file " + path + ": out of memory");
    }
    close(lock); // releases the lock
    return result;
}

} // namespace registry
} // namespace vuveza::platform
