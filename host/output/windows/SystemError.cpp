/*
 * Looks up the system's own text for a Windows error code and returns it as UTF-8 without the
 * closing full stop and line break, or "error N" when there is none.
 */
#include "host/output/SystemError.h"

#include "platform/text.h"
#include "platform/win32.h"

namespace vuveza::host {

std::string SystemErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // A failed lookup leaves text null and length 0, which gives an empty message.
    std::u16string message(text ? AsU16(text) : u"", length);
    LocalFree(text);
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' ||
                                message.back() == u'.' || message.back() == u' '))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : platform::Utf16ToUtf8(message);
}

} // namespace vuveza::host
