// What each platform supplies to the component loader.
#pragma once

#include <string>

namespace vuveza::platform::backend {

void* OpenLibrary(const std::string& path, std::string* error);
void* FindExport(void* library, const char* name);
void CloseLibrary(void* library);

} // namespace vuveza::platform::backend
