// The little of a C++ runtime a Visual C++ program needs, where no Visual C++ runtime is at
// hand: the heap operators over msvcrt.dll's malloc, the handler of a pure virtual call, the
// table every type descriptor points at, the floating-point marker and the entry point.
#include "HostDeclarations.h"

using size_t = decltype(sizeof 0);

void* operator new(size_t size) {
    void* block = malloc(size != 0 ? size : 1);
    if (block == nullptr)
        ExitProcess(3);
    return block;
}
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* block) noexcept {
    free(block);
}
void operator delete[](void* block) noexcept {
    free(block);
}
void operator delete(void* block, size_t) noexcept {
    free(block);
}
void operator delete[](void* block, size_t) noexcept {
    free(block);
}

extern "C" {
// Referenced by every translation unit that uses floating point.
int _fltused = 0;

int __cdecl _purecall() {
    printf("FAIL: a pure virtual function was called\n");
    ExitProcess(4);
    return 0;
}

// The table of std::type_info, which every type descriptor names; nothing calls through it.
extern const void* const kTypeInfoTable[1] __asm__("??_7type_info@@6B@") = {nullptr};

int HostMain(int argc, char** argv);

int __cdecl mainCRTStartup() {
    int argc = 0;
    char** argv = nullptr;
    char** environment = nullptr;
    int startInfo = 0;
    __getmainargs(&argc, &argv, &environment, 0, &startInfo);
    const int code = HostMain(argc, argv);
    fflush(nullptr);
    ExitProcess(static_cast<UINT>(code));
    return code;
}
}
