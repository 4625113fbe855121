// Linux stand-in for the national-language functions: short dates, 24-hour times, the decimal
// separator and code-page conversion with Windows code-page numbers.
//
// The user's locale is read from the environment at each call, as a POSIX program reads it:
// LC_ALL, then LC_TIME (dates and times) or LC_NUMERIC (numbers), then LANG. The C and POSIX
// locales (and a locale that is not installed) give ISO 8601: 2004-10-17 and 14:30:05. Other
// locales give their own short date (de_DE 17.10.2004, en_US 10/17/2004) and their time format
// with a 24-hour clock and no AM/PM marker. A few explicit LCIDs map to locale names (see
// nls_locale.cpp) so tests can name a locale the same way on both targets.
//
// Code pages go through glibc iconv. Code page 0 (CP_ACP) is the ANSI code page 1252. Without
// MB_ERR_INVALID_CHARS an invalid byte becomes U+FFFD, as Windows does.
#pragma once

#include "com.h"

using LCID = DWORD;
using LCTYPE = DWORD;
using LPBOOL = BOOL*;

constexpr LCID LOCALE_INVARIANT = 0x007F;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr LCTYPE LOCALE_SDECIMAL = 0x0000000E;
constexpr LCTYPE LOCALE_STHOUSAND = 0x0000000F;

constexpr DWORD DATE_SHORTDATE = 0x00000001;
constexpr DWORD TIME_NOTIMEMARKER = 0x00000002;
constexpr DWORD TIME_FORCE24HOURFORMAT = 0x00000008;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// Dates from 1601-01-01 to 30827-12-31 with a real day of the month; anything else fails with
// ERROR_INVALID_PARAMETER. Returns the characters written including the NUL; with no buffer
// (size 0) the characters needed. Only DATE_SHORTDATE and no format picture are supported.
VUVEZA_PLATFORM_EXTERN int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date,
                                          LPCWSTR format, LPWSTR buffer, int size);
// Hours 0-23, minutes and seconds 0-59, milliseconds 0-999; flags 0, TIME_FORCE24HOURFORMAT
// and TIME_NOTIMEMARKER (the stand-in always shows 24 hours without an AM/PM marker).
VUVEZA_PLATFORM_EXTERN int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time,
                                          LPCWSTR format, LPWSTR buffer, int size);
// LOCALE_SDECIMAL and LOCALE_STHOUSAND of the numeric locale.
VUVEZA_PLATFORM_EXTERN int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size);

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

// The ANSI code page: 1252.
VUVEZA_PLATFORM_EXTERN UINT GetACP();

// Code pages 0 (= 1252), 874, 932, 936, 949, 1250-1258, 20127, 20932 (EUC-JP), 28591-28599,
// 50220-50222, 50225, 54936 and 65001. A source count of -1 means up to and including the
// NUL. With a destination size of 0 the call only counts. Failures return 0 with
// ERROR_INVALID_PARAMETER, ERROR_INVALID_FLAGS, ERROR_INSUFFICIENT_BUFFER or
// ERROR_NO_UNICODE_TRANSLATION (MB_ERR_INVALID_CHARS and an invalid byte).
VUVEZA_PLATFORM_EXTERN int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source,
                                               int sourceSize, LPWSTR destination,
                                               int destinationSize);
// The other way; characters the code page lacks become `defaultChar` (or '?') and set
// *usedDefault.
VUVEZA_PLATFORM_EXTERN int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source,
                                               int sourceSize, LPSTR destination,
                                               int destinationSize, LPCSTR defaultChar,
                                               LPBOOL usedDefault);
