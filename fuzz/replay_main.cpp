// Runs a fuzz target's entry point on files, without libFuzzer: the corpus and the regression
// inputs replay in every test run, built with the project's usual compilers and sanitizers.
//
//   replay_NAME [--seconds-per-input N] [--most-resident-mb M] PATH...
//
// A PATH may be a folder: every file below it. Exit status 0 when every input ran within its
// time and the process stayed within M MB resident, 1 when not (the input named is the one
// that passed the limit), 2 for a bad command line. A crash or a sanitizer report ends the
// program as it would end the fuzzer.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" [[gnu::weak]] int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> InputsBelow(const fs::path& path) {
    std::vector<fs::path> inputs;
    if (fs::is_directory(path)) {
        for (const auto& entry : fs::recursive_directory_iterator(path))
            if (entry.is_regular_file() && !entry.path().filename().string().starts_with("."))
                inputs.push_back(entry.path());
    } else if (fs::exists(path)) {
        inputs.push_back(path);
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// The most this process has had resident so far.
long PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    double limit = 10;
    long mostResident = 0; // MB; 0 for no limit
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seconds-per-input" && i + 1 < argc) {
            limit = std::atof(argv[++i]);
            continue;
        }
        if (argument == "--most-resident-mb" && i + 1 < argc) {
            mostResident = std::atol(argv[++i]);
            continue;
        }
        if (argument.starts_with("-")) {
            std::fprintf(stderr,
                         "usage: %s [--seconds-per-input N] [--most-resident-mb M] PATH...\n",
                         argv[0]);
            return 2;
        }
        const auto found = InputsBelow(argument);
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    int slow = 0;
    double slowest = 0;
    for (const fs::path& input : inputs) {
        std::ifstream stream(input, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(stream)),
                                std::istreambuf_iterator<char>());
        const auto started = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        slowest = std::max(slowest, seconds);
        if (seconds > limit) {
            std::fprintf(stderr, "%s: %.2f s, more than %.2f s an input\n", input.c_str(), seconds,
                         limit);
            ++slow;
        }
        if (mostResident > 0 && PeakResidentMegabytes() > mostResident) {
            std::fprintf(stderr, "%s: the process reached %ld MB resident, more than %ld MB\n",
                         input.c_str(), PeakResidentMegabytes(), mostResident);
            return 1;
        }
    }
    std::printf("%zu inputs replayed, the slowest in %.3f s, at most %ld MB resident\n",
                inputs.size(), slowest, PeakResidentMegabytes());
    return slow == 0 ? 0 : 1;
}
