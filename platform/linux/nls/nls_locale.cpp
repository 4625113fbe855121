// GetDateFormatW, GetTimeFormatW and GetLocaleInfoW over the POSIX locales named by the
// environment (or by one of a few explicit LCIDs).
#include "platform/text.h"
#include "platform/win32.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

struct LcidName {
    LCID lcid;
    const char* locale;
};

// Explicit LCIDs the stand-in knows; 0x7F (invariant) is the C locale.
constexpr LcidName kLcids[] = {
    {0x0407, "de_DE.UTF-8"}, {0x0409, "en_US.UTF-8"}, {0x040C, "fr_FR.UTF-8"},
    {0x0411, "ja_JP.UTF-8"}, {0x0412, "ko_KR.UTF-8"}, {0x0804, "zh_CN.UTF-8"},
    {0x007F, "C"},
};

// The locale name a POSIX program would use for `category`: LC_ALL, the category, LANG.
std::string EnvironmentLocale(const char* categoryVariable) {
    for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0')
            return value;
    }
    return "C";
}

// Resolves an LCID to a locale name; false for an LCID the stand-in does not know.
bool LocaleName(LCID lcid, const char* categoryVariable, std::string& name) {
    if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == 0) {
        name = EnvironmentLocale(categoryVariable);
        return true;
    }
    for (const LcidName& entry : kLcids) {
        if (entry.lcid == lcid) {
            name = entry.locale;
            return true;
        }
    }
    return false;
}

bool IsIsoLocale(const std::string& name) {
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// Opened locales, kept for the life of the process (a handful of names at most).
class LocaleCache {
public:
    locale_t Open(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = opened_.find(name);
        if (found != opened_.end())
            return found->second;
        locale_t handle = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr));
        opened_.emplace(name, handle);
        return handle;
    }

private:
    std::mutex mutex_;
    std::map<std::string, locale_t> opened_;
};

locale_t OpenLocale(const std::string& name) {
    // Never destroyed: dates may be formatted from a host's static destructors.
    static auto* cache = new LocaleCache;
    return cache->Open(name);
}

// The locale's text (in its own codeset) as UTF-16 through the code-page layer.
std::u16string ToUtf16(const std::string& text, locale_t locale) {
    const char* codeset = nl_langinfo_l(CODESET, locale);
    // Locales we generate are UTF-8; an 8-bit locale of another name falls back to Latin 1.
    const UINT codePage =
        (codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0)) ? CP_UTF8 : 28591;
    return vuveza::platform::MultiByteToUtf16(codePage, text).value_or(std::u16string());
}

// Copies text + NUL to the caller's buffer the Windows way: size 0 asks for the length.
int Deliver(const std::u16string& text, LPWSTR buffer, int size) {
    const int needed = static_cast<int>(text.size()) + 1;
    if (size == 0)
        return needed;
    if (buffer == nullptr || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
    buffer[text.size()] = 0;
    return needed;
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The locale's time format with a 24-hour clock: 12-hour fields become 24-hour ones and the
// AM/PM marker goes, with the blank that separated it.
std::string TwentyFourHourFormat(std::string format, locale_t locale) {
    for (std::size_t at = format.find("%r"); at != std::string::npos; at = format.find("%r"))
        format.replace(at, 2, nl_langinfo_l(T_FMT_AMPM, locale));
    std::string result;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            result += format[i];
            continue;
        }
        const char field = format[++i];
        if (field == 'I') {
            result += "%H";
        } else if (field == 'l') {
            result += "%k";
        } else if (field == 'p' || field == 'P') {
            while (!result.empty() && result.back() == ' ')
                result.pop_back();
            while (i + 1 < format.size() && format[i + 1] == ' ' && result.empty())
                ++i;
        } else {
            result += '%';
            result += field;
        }
    }
    return result;
}

std::string Strftime(const std::string& format, const tm& fields, locale_t locale) {
    char text[256];
    const std::size_t length = strftime_l(text, sizeof text, format.c_str(), &fields, locale);
    return std::string(text, length);
}

// The text `localized` makes in the user's LC_TIME locale, or `iso` where that locale is C or
// POSIX (whose formats are ISO 8601 here), delivered as the NLS functions deliver text.
template <class Localized>
int DeliverInTimeLocale(LCID lcid, const char* iso, Localized localized, LPWSTR buffer, int size) {
    std::string name;
    if (!LocaleName(lcid, "LC_TIME", name))
        return Fail(ERROR_INVALID_PARAMETER);
    locale_t locale = IsIsoLocale(name) ? nullptr : OpenLocale(name);
    if (locale == nullptr)
        return Deliver(std::u16string(iso, iso + std::strlen(iso)), buffer, size);
    return Deliver(ToUtf16(localized(locale), locale), buffer, size);
}

} // namespace

int GetDateFormatW(LCID lcid, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR buffer,
                   int size) {
    if (date == nullptr || size < 0 || (buffer == nullptr && size != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    if ((flags & ~DATE_SHORTDATE) != 0 || format != nullptr)
        return Fail(ERROR_INVALID_FLAGS);
    const int year = date->wYear;
    const int month = date->wMonth;
    const int day = date->wDay;
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return Fail(ERROR_INVALID_PARAMETER);
    char iso[32];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
    tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    return DeliverInTimeLocale(
        lcid, iso,
        [&](locale_t locale) { return Strftime(nl_langinfo_l(D_FMT, locale), fields, locale); },
        buffer, size);
}

int GetTimeFormatW(LCID lcid, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer,
                   int size) {
    if (time == nullptr || size < 0 || (buffer == nullptr && size != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    if ((flags & ~(TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER)) != 0 || format != nullptr)
        return Fail(ERROR_INVALID_FLAGS);
    if (time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59 || time->wMilliseconds > 999)
        return Fail(ERROR_INVALID_PARAMETER);
    char iso[32];
    std::snprintf(iso, sizeof iso, "%02u:%02u:%02u", time->wHour, time->wMinute, time->wSecond);
    tm fields{};
    fields.tm_year = 100;
    fields.tm_mday = 1;
    fields.tm_hour = time->wHour;
    fields.tm_min = time->wMinute;
    fields.tm_sec = time->wSecond;
    return DeliverInTimeLocale(
        lcid, iso,
        [&](locale_t locale) {
            const std::string picture = TwentyFourHourFormat(nl_langinfo_l(T_FMT, locale), locale);
            return Strftime(picture, fields, locale);
        },
        buffer, size);
}

int GetLocaleInfoW(LCID lcid, LCTYPE type, LPWSTR buffer, int size) {
    if (size < 0 || (buffer == nullptr && size != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    if (type != LOCALE_SDECIMAL && type != LOCALE_STHOUSAND)
        return Fail(ERROR_INVALID_FLAGS);
    std::string name;
    if (!LocaleName(lcid, "LC_NUMERIC", name))
        return Fail(ERROR_INVALID_PARAMETER);
    locale_t locale = IsIsoLocale(name) ? nullptr : OpenLocale(name);
    if (locale == nullptr)
        return Deliver(type == LOCALE_SDECIMAL ? u"." : u",", buffer, size);
    const char* text = nl_langinfo_l(type == LOCALE_SDECIMAL ? RADIXCHAR : THOUSEP, locale);
    return Deliver(ToUtf16(text != nullptr ? text : "", locale), buffer, size);
}
