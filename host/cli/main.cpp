// vuveza-overlay: the reference host. It drives the Visual DICOM Info component exactly as a
// viewer does and writes what the viewer would show: PNGs with the overlay, the notes as JSON.
#include "HostSystem.h"
#include "Progress.h"
#include "ToolFiles.h"
#include "host/batch/Batch.h"
#include "host/batch/ProcessExit.h"
#include "host/batch/Worker.h"
#include "host/batch/WorkerProcesses.h"
#include "host/cli/InputFiles.h"
#include "host/cli/Options.h"
#include "host/cli/OutputNames.h"
#include "host/job/Component.h"
#include "host/job/OverlayJob.h"
#include "host/seam/DicomReading.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig 2.14 loses a few bytes while it parses its configuration, once per process (the
// tests' main hides the same); every leak of our own stays visible.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
// Standard error is the tool's interface: one line a file and the summary, nothing after.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
// A worker that faults dies of its signal, and an allocation over a worker's memory limit fails,
// as they do in the release build, so the supervisor names the file; the sanitizer's own checks
// report as always.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
           "allocator_may_return_null=1";
}
#endif

namespace {

using namespace vuveza::host;

constexpr int kFileFailed = 1;
constexpr int kUsage = 2;

int Usage(const std::string& message) {
    std::fprintf(stderr, "vuveza-overlay: %s\n", message.c_str());
    return kUsage;
}

// A missing or unreadable configuration is a mistake in the command, not in one file: the
// component would quietly build the five viewer notes and nothing else.
std::string CheckIni(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(vuveza::platform::PathFromUtf8(path), error);
    if (!std::filesystem::exists(status))
        return "configuration " + path + ": no such file";
    if (!std::filesystem::is_regular_file(status))
        return "configuration " + path + ": not a regular file";
    if (std::FILE* file = host_system::OpenFile(path, "rb"))
        std::fclose(file);
    else
        return "configuration " + path + ": cannot be read";
    return {};
}

// The worker processes of a batch of the options' files.
std::size_t WorkerCount(const Options& options) {
    const std::size_t jobs = options.jobs > 0
                                 ? std::size_t(options.jobs)
                                 : std::size_t(std::max(1u, std::thread::hardware_concurrency()));
    return std::min(jobs, options.files.size());
}

// Runs handler on every file in worker processes and delivers the reports in input order.
void RunBatch(const Options& options, const std::vector<std::string>& outputs,
              const FileHandler& handler, const Deliver& deliver) {
    const Failure failure = [&](std::size_t index, const std::string& reason) {
        return FailedFile(options.files[index], reason, options.job.notes);
    };
    const std::size_t slots = WorkerCount(options);
    // A worker holds one file's image at a time, within --max-image-mb, and grows besides by what
    // it keeps from file to file: the component's heaps, the caches of fonts and shaped text, the
    // PNG encoder.
    constexpr std::uint64_t kWorkerHeadroom = 512ull << 20;
    const WorkerBody body = [&](ByteStream& stream) {
        return ServeFiles(stream, handler, failure);
    };
    if (!SuperviseThisBatch(body))
        return;
    const auto workers =
        TargetWorkers(slots, body, (std::uint64_t(options.job.maxImageMb) << 20) + kWorkerHeadroom);
    BatchSettings settings;
    settings.files = options.files.size();
    settings.fileTimeout = std::chrono::milliseconds(std::llround(options.fileTimeout * 1000));
    RunSupervised(
        *workers, settings,
        [&](std::size_t index) {
            FileRequest request;
            request.file = options.files[index];
            request.output = outputs.empty() ? std::string() : outputs[index];
            return request;
        },
        failure, deliver);
}

// The component's warm-up on threads of its own while DCMTK loads on this one; the process has
// one thread again on return.
void PrepareWorkers(const Component& component, const std::string& ini) {
    std::future<void> warmingUp = component.WarmUp(ini);
    LoadDicomReading();
    if (warmingUp.valid())
        warmingUp.get();
}

struct LintOutcome {
    std::size_t failed = 0; // files that could not be read
    int problems = 0;       // lines that say something reads differently from how it looks
};

// --lint: the configuration for the modalities of the files, or for all when none is given.
LintOutcome Lint(const Options& options, const std::string& ini) {
    std::ifstream stream(vuveza::platform::PathFromUtf8(ini), std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    std::vector<std::string> modalities;
    std::size_t failed = 0;
    RunBatch(
        options, {},
        [&](const FileRequest& request, const StageSink& enter) {
            enter(Stage::Reading);
            std::string reason;
            const DicomReading* dicom = OpenDicomReading(&reason);
            const auto input =
                dicom ? dicom->ReadDicom(request.file, &reason, options.job.frame) : std::nullopt;
            if (!input)
                return FailedFile(request.file, reason, false);
            FileReport report;
            report.modality = input->modality;
            return report;
        },
        [&](std::size_t, FileReport& report) {
            if (!report.ok) {
                std::fputs(("vuveza-overlay: " + report.message).c_str(), stderr);
                ++failed;
            } else if (std::find(modalities.begin(), modalities.end(), report.modality) ==
                       modalities.end()) {
                modalities.push_back(report.modality);
            }
        });
    std::string unreadable;
    const DicomReading* dicom = OpenDicomReading(&unreadable);
    if (dicom == nullptr)
        throw std::runtime_error(unreadable);
    const auto report =
        dicom->LintConfiguration(vuveza::config::IniFile::Parse(text.str()), ini, modalities);
    std::fputs(report.text.c_str(), stdout);
    return {failed, report.problems};
}

// --lint --size: whether the overlay of each file fits the view, and at which font height, as
// the component lays it out. Returns the files that failed or do not fit.
std::size_t LintFits(const Options& options, OverlayJob& job) {
    std::size_t misfits = 0;
    RunBatch(
        options, {},
        [&](const FileRequest& request, const StageSink& enter) {
            return job.Process(request.file, {}, enter);
        },
        [&](std::size_t index, FileReport& report) {
            if (!report.ok)
                std::fputs(("vuveza-overlay: " + report.message).c_str(), stderr);
            else
                std::printf("%s: %s\n", options.files[index].c_str(), report.fit.c_str());
            misfits += report.ok && report.fits ? 0 : 1;
        });
    std::fflush(stdout);
    return misfits;
}

// Makes DIR and, for files found by -r, the folders below it their images go to.
std::string MakeOutputFolders(const Options& options, const std::vector<std::string>& outputs) {
    if (options.outputDirectory.empty())
        return {};
    std::set<std::filesystem::path> folders{
        vuveza::platform::PathFromUtf8(options.outputDirectory)};
    for (const auto& output : outputs)
        folders.insert(vuveza::platform::PathFromUtf8(output).parent_path());
    for (const auto& folder : folders) {
        std::error_code made;
        std::filesystem::create_directories(folder, made);
        if (!std::filesystem::is_directory(folder))
            return "cannot make the output folder " + vuveza::platform::Utf8FromPath(folder) +
                   (made ? " (" + made.message() + ")" : "");
    }
    return {};
}

int Run(const Options& given) {
    const std::string ini = given.ini.empty() ? DefaultIni() : given.ini;
    if (auto error = CheckIni(ini); !error.empty())
        return Usage(error);

    // The batch is the files named, listed and found below folders.
    InputFiles inputs;
    if (std::string error; !CollectInputFiles(given, std::cin, &inputs, &error))
        return Usage(error);
    if (auto error = CheckSingleOutput(given, inputs.files.size()); !error.empty())
        return Usage(error);
    Options options = given;
    options.files = inputs.files;
    for (const auto& problem : inputs.problems)
        std::fprintf(stderr, "vuveza-overlay: %s\n", problem.c_str());

    // Once, before any worker is forked, and while the process has one thread.
    PrepareDicomReading(DicomReadingReady::AtFirstUse);

    // A linter: 1 when it found problems (or files it could not read), 0 when none.
    const bool lintOnly = options.lint && !options.job.notes && !options.WantsImage();
    const bool lintFits = lintOnly && options.job.width && !options.files.empty();
    bool lintFound = !inputs.problems.empty();
    if (options.lint) {
        const LintOutcome lint = Lint(options, ini);
        lintFound = lintFound || lint.failed > 0 || lint.problems > 0;
        if (lintOnly && !lintFits)
            return lintFound ? kFileFailed : 0;
    }

    // An explicit path wins; then the registration when asked for; then the library beside
    // the tool, and the registration only when there is none.
    std::string error;
    std::unique_ptr<Component> component;
    const std::string beside = LibraryBesideTool();
    if (!options.component.empty())
        component = Component::Open(options.component, &error);
    else if (options.registered || !std::filesystem::exists(vuveza::platform::PathFromUtf8(beside)))
        component = Component::OpenRegistered(&error);
    else
        component = Component::Open(beside, &error);
    if (!component)
        return Usage("component " + error);
    // What is made here is shared by every worker forked after it: the component's warm-up and
    // DCMTK, side by side. A lone worker shares them with nobody, so it makes them itself,
    // beside its first file's reading.
    const bool loneWorker = WorkerCount(options) <= 1;
    if (!loneWorker)
        PrepareWorkers(*component, ini);

    if (lintFits) {
        Options quiet = options;
        quiet.lint = false;
        OverlayJob job(quiet.job, *component, ini, loneWorker);
        return LintFits(quiet, job) > 0 || lintFound ? kFileFailed : 0;
    }

    const auto outputs = OutputNames(options, inputs.below);
    if (auto folderError = MakeOutputFolders(options, outputs); !folderError.empty())
        return Usage(folderError);
    OverlayJob job(options.job, *component, ini, loneWorker);

    const auto started = std::chrono::steady_clock::now();
    Progress progress(options.files.size());
    std::size_t failed = 0, written = 0;
    RunBatch(
        options, outputs,
        [&](const FileRequest& request, const StageSink& enter) {
            return job.Process(request.file, request.output, enter);
        },
        [&](std::size_t, FileReport& report) {
            if (!report.notes.empty())
                std::fputs(report.notes.c_str(), stdout);
            if (!report.message.empty())
                progress.Print("vuveza-overlay: " + report.message);
            failed += report.ok ? 0 : 1;
            written += report.written ? 1 : 0;
            progress.Advance();
        });
    progress.Finish();
    std::fflush(stdout);

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::size_t total = options.files.size();
    std::fprintf(stderr, "vuveza-overlay: %zu file%s, %zu ok, %zu failed", total,
                 total == 1 ? "" : "s", total - failed, failed);
    if (options.WantsImage())
        std::fprintf(stderr, ", %zu %s%s written", written, FormatName(options.job.image.format),
                     written == 1 ? "" : "s");
    std::fprintf(stderr, " (%.2f s)\n", seconds);
    return failed || lintFound ? kFileFailed : 0;
}

} // namespace

int main(int argc, char** argv) {
    host_system::PrepareStandardStreams();
    const auto parsed = ParseOptions(host_system::Arguments(argc, argv));
    if (!parsed.error.empty())
        return Usage(parsed.error);
    if (parsed.options.help) {
        std::fputs(HelpText(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("vuveza-overlay %s\n", VUVEZA_VERSION);
        return 0;
    }
    int status = 0;
    try {
        status = Run(parsed.options);
    } catch (const std::exception& exception) {
        status = Usage(std::string("stopped: ") + exception.what());
    }
    EndProcess(status);
}
