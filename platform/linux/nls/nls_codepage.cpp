// MultiByteToWideChar and WideCharToMultiByte over glibc iconv, with Windows code-page numbers.
// Conversions are one iconv descriptor per code page and direction, kept per thread (iconv
// descriptors are not shareable between threads).
#include "platform/win32.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Converts between Windows code pages and UTF-16 with iconv. Both public functions check their
// arguments, take this thread's descriptor from ConverterFor, convert the whole input into a
// growing string, and only then compare its size with the caller's buffer. So a size query does
// the full conversion, and a buffer that is too small is left unwritten. The descriptors are
// reused and carry shift state, so each conversion resets its descriptor before use.
struct CodePageName {
    UINT codePage;
    const char* iconvName;
};

// Windows code page -> glibc charset. 874 is Windows' Thai page, a superset of TIS 620;
// 50221 and 50222 decode through ISO-2022-JP-3, which adds JIS X 0201 katakana (ESC ( I).
constexpr CodePageName kCodePages[] = {
    {874, "WINDOWS-874"},   {932, "CP932"},           {936, "GBK"},
    {949, "CP949"},         {1250, "CP1250"},         {1251, "CP1251"},
    {1252, "CP1252"},       {1253, "CP1253"},         {1254, "CP1254"},
    {1255, "CP1255"},       {1256, "CP1256"},         {1257, "CP1257"},
    {1258, "CP1258"},       {20127, "US-ASCII"},      {20932, "EUC-JP"},
    {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},    {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},    {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},    {28599, "ISO-8859-9"},
    {50220, "ISO-2022-JP"}, {50221, "ISO-2022-JP-3"}, {50222, "ISO-2022-JP-3"},
    {50225, "ISO-2022-KR"}, {54936, "GB18030"},       {65001, "UTF-8"},
};

constexpr UINT kAnsiCodePage = 1252;

const char* IconvNameOf(UINT codePage) {
    if (codePage == CP_ACP)
        codePage = kAnsiCodePage;
    for (const CodePageName& entry : kCodePages)
        if (entry.codePage == codePage)
            return entry.iconvName;
    return nullptr;
}

// Maps CP_ACP to its real number, so that both spellings share one cached descriptor and the 1252
// special case in Decode applies to either.
UINT Resolved(UINT codePage) {
    return codePage == CP_ACP ? kAnsiCodePage : codePage;
}

// Owns one iconv descriptor. Copying is disabled because two owners would both close it.
// iconv_open reports failure as the value -1, so Usable must be checked before Get or Reset.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return cd_; }
    // With no input and no output buffer, iconv just returns to its initial shift state, dropping
    // what an earlier conversion that stopped midway left behind.
    void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

// Returns null for an unknown page or one iconv cannot open; such failures are not cached, so the
// next call tries again. The cache keeps ownership, and the pointer is valid only on the calling
// thread and until that thread ends.
Converter* ConverterFor(UINT codePage, bool toUnicode) {
    thread_local std::map<std::pair<UINT, bool>, std::unique_ptr<Converter>> cache;
    const auto key = std::make_pair(codePage, toUnicode);
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second.get();
    const char* name = IconvNameOf(codePage);
    if (name == nullptr)
        return nullptr;
    // The byte order is named because plain UTF-16 would make iconv write a byte order mark in
    // front of the text.
    auto converter = toUnicode ? std::make_unique<Converter>("UTF-16LE", name)
                               : std::make_unique<Converter>(name, "UTF-16LE");
    if (!converter->Usable())
        return nullptr;
    return cache.emplace(key, std::move(converter)).first->second.get();
}

// Bytes to UTF-16 code units; false on an invalid byte when `strict`.
bool Decode(Converter& converter, UINT codePage, const char* bytes, std::size_t count, bool strict,
            std::u16string& out) {
    converter.Reset();
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = count;
    char16_t chunk[256];
    while (inLeft > 0) {
        char* outAt = reinterpret_cast<char*>(chunk);
        std::size_t outLeft = sizeof chunk;
        const std::size_t result = iconv(converter.Get(), &in, &inLeft, &outAt, &outLeft);
        // Taken over before the result is examined: iconv also delivers the characters it
        // converted ahead of an error.
        out.append(chunk, (sizeof chunk - outLeft) / sizeof(char16_t));
        if (result != static_cast<std::size_t>(-1))
            continue;
        // The chunk is full but the input is fine; the next round continues where iconv stopped.
        if (errno == E2BIG)
            continue;
        if (strict)
            return false;
        // After an error iconv leaves the input pointer at the start of the sequence it could not
        // convert.
        const auto byte = static_cast<unsigned char>(*in);
        // Windows passes the five bytes 1252 leaves undefined through as C1 controls.
        if (Resolved(codePage) == 1252 && errno == EILSEQ &&
            (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D)) {
            out.push_back(static_cast<char16_t>(byte));
        } else {
            out.push_back(u'\uFFFD');
        }
        if (errno == EINVAL) // an incomplete character at the end: one replacement for it
            break;
        // Skips one byte and tries again, so the UTF-8 bytes 41 FF 42 become A, U+FFFD, B.
        ++in;
        --inLeft;
    }
    if (inLeft == 0) {
        // Flush a stateful decoder (ISO-2022) that still holds a shifted state.
        char* outAt = reinterpret_cast<char*>(chunk);
        std::size_t outLeft = sizeof chunk;
        iconv(converter.Get(), nullptr, nullptr, &outAt, &outLeft);
        out.append(chunk, (sizeof chunk - outLeft) / sizeof(char16_t));
    }
    return true;
}

} // namespace

UINT GetACP() {
    return kAnsiCodePage;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceSize,
                        LPWSTR destination, int destinationSize) {
    if (source == nullptr || sourceSize == 0 || sourceSize < -1 || destinationSize < 0 ||
        (destination == nullptr && destinationSize != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((flags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    Converter* converter = ConverterFor(Resolved(codePage), true);
    if (converter == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the NUL is converted and counted too: "abc" gives 4. With an explicit size the
    // output is terminated only if the source range contains a NUL.
    const std::size_t count =
        sourceSize == -1 ? std::strlen(source) + 1 : static_cast<std::size_t>(sourceSize);
    std::u16string text;
    if (!Decode(*converter, codePage, source, count, (flags & MB_ERR_INVALID_CHARS) != 0, text)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (destinationSize == 0)
        return static_cast<int>(text.size());
    if (text.size() > static_cast<std::size_t>(destinationSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(destination, text.data(), text.size() * sizeof(char16_t));
    return static_cast<int>(text.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceSize,
                        LPSTR destination, int destinationSize, LPCSTR defaultChar,
                        LPBOOL usedDefault) {
    if (source == nullptr || sourceSize == 0 || sourceSize < -1 || destinationSize < 0 ||
        (destination == nullptr && destinationSize != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The flag is accepted but needs no handling: the descriptors are opened without
    // transliteration, so unmappable characters go to the fallback anyway.
    if ((flags & ~WC_NO_BEST_FIT_CHARS) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    Converter* converter = ConverterFor(Resolved(codePage), false);
    if (converter == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t count = 0;
    if (sourceSize == -1) {
        while (source[count] != 0)
            ++count;
        // Includes the terminator, as in the other direction.
        ++count;
    } else {
        count = static_cast<std::size_t>(sourceSize);
    }
    const std::string fallback = defaultChar != nullptr ? std::string(defaultChar) : "?";
    if (usedDefault != nullptr)
        *usedDefault = FALSE;
    std::string bytes;
    converter->Reset();
    char* in = reinterpret_cast<char*>(const_cast<WCHAR*>(source));
    std::size_t inLeft = count * sizeof(char16_t);
    char chunk[512];
    while (inLeft > 0) {
        char* outAt = chunk;
        std::size_t outLeft = sizeof chunk;
        const std::size_t result = iconv(converter->Get(), &in, &inLeft, &outAt, &outLeft);
        bytes.append(chunk, sizeof chunk - outLeft);
        // Only a real conversion error goes on to the fallback; a full chunk just needs another
        // round.
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        bytes += fallback;
        if (usedDefault != nullptr)
            *usedDefault = TRUE;
        // Skip the whole unmappable character (a surrogate pair counts as one).
        const auto unit = *reinterpret_cast<const char16_t*>(in);
        // U+1F600 is the pair D83D DE00, so 4 bytes are skipped and code page 1252 gets one
        // fallback, not two.
        const std::size_t skip = (unit >= 0xD800 && unit < 0xDC00 && inLeft >= 4) ? 4 : 2;
        // A high surrogate at the very end is incomplete input; its fallback is already written
        // and nothing follows it.
        if (errno == EINVAL || inLeft < skip)
            break;
        in += skip;
        inLeft -= skip;
    }
    char* outAt = chunk;
    std::size_t outLeft = sizeof chunk;
    // Writes the sequence that returns a stateful encoding to its initial state, such as the
    // escape back to ASCII in ISO-2022-JP. It has to come before the size check, as these bytes
    // count.
    iconv(converter->Get(), nullptr, nullptr, &outAt, &outLeft);
    bytes.append(chunk, sizeof chunk - outLeft);
    if (destinationSize == 0)
        return static_cast<int>(bytes.size());
    if (bytes.size() > static_cast<std::size_t>(destinationSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(destination, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}
