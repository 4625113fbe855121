// What registration and activation through the registry file cost: a host pays the creation
// by ProgID once per displayed image, an installer the registration once.
#include "platform/component_library.h"
#include "vuveza/VisualDicomInfo.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using RegistrationExport = HRESULT (*)();

// A registry of its own in a temporary folder, the component registered in it.
struct RegisteredComponent {
    RegisteredComponent() {
        char pattern[] = "/tmp/vuveza-bench-XXXXXX";
        folder = mkdtemp(pattern);
        file = folder + "/registry";
        setenv("VUVEZA_REGISTRY", file.c_str(), 1);
        std::string error;
        library = vuveza::platform::ComponentLibrary::Open(VUVEZA_COMPONENT_PATH, &error);
        registerServer = reinterpret_cast<RegistrationExport>(library->Export("DllRegisterServer"));
        registerServer();
    }
    ~RegisteredComponent() {
        library.reset();
        std::filesystem::remove_all(folder);
    }
    std::string folder, file;
    std::unique_ptr<vuveza::platform::ComponentLibrary> library;
    RegistrationExport registerServer = nullptr;
};

void CreateByProgId(benchmark::State& state) {
    RegisteredComponent component;
    for (auto _ : state) {
        CLSID clsid;
        CLSIDFromProgID(u"VUVEZA.VisualDICOMInfoObject", &clsid);
        IUnknown* object = nullptr;
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                         reinterpret_cast<void**>(&object));
        object->Release();
    }
    CoFreeUnusedLibraries();
}
BENCHMARK(CreateByProgId);

// Everything in place already: reads and compares, writes nothing.
void RegisterAgain(benchmark::State& state) {
    RegisteredComponent component;
    for (auto _ : state)
        benchmark::DoNotOptimize(component.registerServer());
}
BENCHMARK(RegisterAgain);

// Into an empty registry: every entry is a locked, flushed replacement of the file.
void RegisterFresh(benchmark::State& state) {
    RegisteredComponent component;
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(component.file.c_str());
        state.ResumeTiming();
        benchmark::DoNotOptimize(component.registerServer());
    }
}
BENCHMARK(RegisterFresh);

} // namespace

BENCHMARK_MAIN();
