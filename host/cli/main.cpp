// vuveza-overlay: the reference host. It drives the Visual DICOM Info component exactly as a
// viewer does and writes what the viewer would show: PNGs with the overlay, the notes as JSON.
#include "HostSystem.h"
#include "TemporaryFolder.h"
#include "ToolFiles.h"
#include "ToolStreams.h"
#include "host/batch/Batch.h"
#include "host/batch/Interruption.h"
#include "host/batch/ProcessExit.h"
#include "host/batch/Worker.h"
#include "host/batch/WorkerProcesses.h"
#include "host/batch/report/OutsideText.h"
#include "host/batch/report/ReportLine.h"
#include "host/cli/DoneFiles.h"
#include "host/cli/InputFiles.h"
#include "host/cli/Options.h"
#include "host/cli/OutputNames.h"
#include "host/gallery/Gallery.h"
#include "host/job/Component.h"
#include "host/job/OverlayJob.h"
#include "host/seam/DicomReading.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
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

int Usage(ToolStreams& streams, const std::string& message) {
    streams.Say(message);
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

// The worker processes of a batch of the options' files: -j, or as many as the processors the
// tool may keep busy.
std::size_t WorkerCount(const Options& options) {
    const std::size_t jobs = options.jobs > 0 ? std::size_t(options.jobs)
                                              : std::size_t(host_system::AllowedProcessors());
    return std::min(jobs, options.files.size());
}

// Runs handler on every file in worker processes and delivers the reports in input order. begin
// runs once it is known that this process supervises the batch (on Windows the same program
// started as a worker goes through everything before the batch again, and must not do what
// only the supervisor does). An interruption stops the batch.
BatchOutcome RunBatch(
    const Options& options, const Describe& describe, const FileHandler& handler,
    const Deliver& deliver, const std::function<void()>& begin = [] {}) {
    const bool json = options.job.notes || options.job.record;
    const Failure failure = [&](std::size_t index, const std::string& reason) {
        return FailedFile(options.files[index], reason, json);
    };
    const std::size_t slots = WorkerCount(options);
    // A worker holds one file's image at a time, within --max-image-mb, and grows besides by what
    // it keeps from file to file: the component's heaps, the caches of fonts and shaped text, the
    // PNG encoder.
    constexpr std::uint64_t kWorkerHeadroom = 512ull << 20;
    const WorkerBody body = [&](ByteStream& stream) {
        return ServeFiles(stream, handler, [&](const FileRequest& request, const std::string& why) {
            return FailedFile(request.file, why, json);
        });
    };
    if (!SuperviseThisBatch(body))
        return {};
    begin();
    const auto workers =
        TargetWorkers(slots, body, (std::uint64_t(options.job.maxImageMb) << 20) + kWorkerHeadroom);
    BatchSettings settings;
    settings.files = options.files.size();
    settings.fileTimeout = std::chrono::milliseconds(std::llround(options.fileTimeout * 1000));
    settings.stopRequested = [] { return Interruption() != 0; };
    return RunSupervised(*workers, settings, describe, failure, deliver);
}

// The files of a batch without one of their own: a copy of standard input for the FILE "-",
// and the image of "-o -" until it goes to standard output.
struct StandardFiles {
    std::unique_ptr<TemporaryFolder> folder;
    std::string input;  // the copy of standard input, when "-" is a FILE
    std::string output; // where the image of "-o -" is written first
};

// All of standard input, as bytes (binary on Windows, PrepareStandardStreams), into a new file.
bool CopyStandardInput(const std::string& path, std::string* reason) {
    std::FILE* copy = host_system::OpenFile(path, "wb");
    if (copy == nullptr) {
        *reason = std::strerror(errno);
        return false;
    }
    char bytes[1 << 16];
    std::size_t got = 0;
    bool written = true;
    while (written && (got = std::fread(bytes, 1, sizeof bytes, stdin)) > 0)
        written = std::fwrite(bytes, 1, got, copy) == got;
    const int error = errno;
    const bool read = !std::ferror(stdin);
    written = std::fclose(copy) == 0 && written;
    if (!read || !written)
        *reason = std::string(read ? "cannot write its copy: " : "") + std::strerror(error);
    return read && written;
}

// Empty when it is made, else why not.
std::string MakeStandardFiles(const Options& options, StandardFiles& files) {
    const bool readsInput =
        std::find(options.files.begin(), options.files.end(), "-") != options.files.end();
    if (!readsInput && options.outputFile != "-")
        return {};
    std::string reason;
    if (!(files.folder = TemporaryFolder::Make(&reason)))
        return reason;
    if (options.outputFile == "-")
        files.output =
            files.folder->Path(std::string("stdout") + Extension(options.job.image.format));
    if (readsInput) {
        files.input = files.folder->Path("stdin.dcm");
        if (!CopyStandardInput(files.input, &reason))
            return "standard input cannot be read (" + reason + ")";
    }
    return {};
}

std::string ReadWhole(const std::string& path) {
    std::ifstream stream(vuveza::platform::PathFromUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// The request for file index: its name, where it is read from and where its image goes.
Describe Requests(const Options& options, const std::vector<std::string>& outputs,
                  const StandardFiles& standard) {
    return [&options, &outputs, &standard](std::size_t index) {
        FileRequest request;
        request.file = options.files[index];
        if (request.file == "-")
            request.readFrom = standard.input;
        if (!outputs.empty())
            request.output = outputs[index] == "-" ? standard.output : outputs[index];
        return request;
    };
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
LintOutcome Lint(const Options& options, const Describe& requests, const std::string& ini,
                 ToolStreams& streams) {
    std::ifstream stream(vuveza::platform::PathFromUtf8(ini), std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    std::vector<std::string> modalities;
    std::size_t failed = 0;
    RunBatch(
        options, requests,
        [&](const FileRequest& request, const StageSink& enter) {
            enter(Stage::Reading);
            std::string reason;
            const DicomReading* dicom = OpenDicomReading(&reason);
            const auto input = dicom
                                   ? dicom->ReadDicom(request.Source(), &reason, options.job.frame)
                                   : std::nullopt;
            if (!input)
                return FailedFile(request.file, reason, false);
            FileReport report;
            report.modality = input->modality;
            return report;
        },
        [&](std::size_t, FileReport& report) {
            if (report.ok) {
                if (std::find(modalities.begin(), modalities.end(), report.modality) ==
                    modalities.end())
                    modalities.push_back(report.modality);
                return true;
            }
            ++failed;
            for (const auto& message : report.messages)
                if (!streams.Say(message))
                    return false;
            return true;
        });
    std::string unreadable;
    const DicomReading* dicom = OpenDicomReading(&unreadable);
    if (dicom == nullptr)
        throw std::runtime_error(unreadable);
    const auto report =
        dicom->LintConfiguration(vuveza::config::IniFile::Parse(text.str()), ini, modalities);
    streams.Out(report.text);
    return {failed, report.problems};
}

// --lint --size: whether the overlay of each file fits the view, and at which font height, as
// the component lays it out. Returns the files that failed or do not fit.
std::size_t LintFits(const Options& options, const Describe& requests, OverlayJob& job,
                     ToolStreams& streams) {
    std::size_t misfits = 0;
    RunBatch(
        options, requests,
        [&](const FileRequest& request, const StageSink& enter) {
            return job.Process(request.file, {}, enter, request.readFrom);
        },
        [&](std::size_t index, FileReport& report) {
            misfits += report.ok && report.fits ? 0 : 1;
            if (report.ok)
                return streams.Out(TerminalText(options.files[index]) + ": " + report.fit + "\n");
            for (const auto& message : report.messages)
                if (!streams.Say(message))
                    return false;
            return true;
        });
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

// The files this run does, with their outputs, and those it leaves out as done.
struct BatchFiles {
    std::vector<std::string> files, outputs;
    std::vector<std::pair<std::string, std::string>> skipped; // file, output: their image exists
    std::size_t resumed = 0;                                  // done by the earlier run of --resume
    // The line that holds for each input of this run's part, in its order, for the gallery:
    // skipped and resumed inputs have theirs from the start, the others once they are done.
    std::vector<std::string> lines;
    std::vector<std::size_t> places; // the place in lines of each of files
};

// Output names come from the whole list, before the shard is taken, so that every shard names
// its files as one batch of the whole list would: two shards never write one name.
bool SelectBatchFiles(const Options& options, const std::vector<std::string>& below,
                      BatchFiles& batch, std::string* error) {
    const std::vector<std::string> allOutputs = OutputNames(options, below);
    Options shard = options;
    shard.files.clear();
    for (std::size_t i = 0; i < options.files.size(); ++i)
        if (options.shard.n == 1 || ShardOf(options.files[i], options.shard.n) == options.shard.k) {
            shard.files.push_back(options.files[i]);
            batch.outputs.push_back(allOutputs[i]);
        }
    std::vector<Done> done;
    if (!FindDoneFiles(shard, batch.outputs, &done, &batch.lines, error))
        return false;
    std::vector<std::string> outputs;
    for (std::size_t i = 0; i < shard.files.size(); ++i) {
        if (done[i] == Done::ImageExists) {
            batch.skipped.emplace_back(shard.files[i], batch.outputs[i]);
            batch.lines[i] = SkippedLine(shard.files[i], batch.outputs[i]);
        }
        batch.resumed += done[i] == Done::Reported ? 1 : 0;
        if (done[i] != Done::No)
            continue;
        batch.places.push_back(i);
        batch.files.push_back(shard.files[i]);
        outputs.push_back(batch.outputs[i]);
    }
    batch.outputs = std::move(outputs);
    return true;
}

// What a batch did with its files, for the summary.
struct Tally {
    std::size_t total = 0, skipped = 0, delivered = 0, failed = 0, written = 0;
    std::size_t jobs = 0;
};

std::string Summary(const Options& options, const Tally& tally, double seconds) {
    const auto count = [](std::size_t n, const std::string& thing) {
        return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
    };
    std::string line = options.shard.n > 1 ? "shard " + std::to_string(options.shard.k) + " of " +
                                                 std::to_string(options.shard.n) + ": "
                                           : std::string();
    line += count(tally.total, "file") + ", " + std::to_string(tally.delivered - tally.failed) +
            " ok, " + std::to_string(tally.failed) + " failed";
    if (tally.skipped > 0)
        line += ", " + std::to_string(tally.skipped) + " skipped";
    if (tally.skipped + tally.delivered < tally.total)
        line += ", " + std::to_string(tally.total - tally.skipped - tally.delivered) + " not done";
    if (options.WantsImage())
        line += ", " + count(tally.written, FormatName(options.job.image.format)) + " written";
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    return line + " (" + time + ", " + count(tally.jobs, "job") + ")";
}

// What ends the tool once its streams hold a failure: the reader went away (main ends as Unix
// tools end, after Run has cleaned up), or the line that says what was lost.
constexpr int kReaderGone = -1;

int EndWithTheLostStream(ToolStreams& streams) {
    const auto line = streams.LostLine();
    if (!line)
        return kReaderGone;
    streams.Say(*line);
    return kFileFailed;
}

// The gallery of a report's lines, with a line for each problem the page shows and, unless
// quiet, one for what it made. The outcome's page is empty when it was not written.
GalleryOutcome MakeAndSayGallery(std::istream& lines, const GallerySettings& settings, bool quiet,
                                 ToolStreams& streams) {
    const auto started = std::chrono::steady_clock::now();
    const GalleryOutcome outcome = MakeGallery(lines, settings);
    for (const auto& problem : outcome.problems)
        streams.Say(problem);
    if (outcome.page.empty() || quiet)
        return outcome;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[64];
    std::snprintf(line, sizeof line, ": %zu file%s, %zu thumbnail%s (%.2f s)", outcome.files,
                  outcome.files == 1 ? "" : "s", outcome.thumbnails,
                  outcome.thumbnails == 1 ? "" : "s", seconds);
    streams.Say("gallery " + outcome.page + line);
    return outcome;
}

// --gallery DIR --from-report REPORT: the page of a batch done before. 1 when the page shows
// problems of its own (lines that are no report line, images without a thumbnail), 2 when the
// report cannot be read or the page not written.
int GalleryFromReport(const Options& options, ToolStreams& streams) {
    const auto path = vuveza::platform::PathFromUtf8(options.fromReport);
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return Usage(streams, "report " + options.fromReport + ": no such file");
    std::ifstream report(path, std::ios::binary);
    if (std::filesystem::is_directory(path, error) || !report)
        return Usage(streams, "report " + options.fromReport + ": cannot be read");
    const GalleryOutcome outcome = MakeAndSayGallery(
        report, GallerySettings{options.gallery, options.fromReport, options.jobs}, options.quiet,
        streams);
    if (outcome.page.empty())
        return Usage(streams, outcome.error);
    return outcome.problems.empty() ? 0 : kFileFailed;
}

// --gallery DIR with a batch: the page of every input of this run's part that has a line. False
// when the page shows problems or was not written.
bool GalleryOfBatch(const Options& options, const BatchFiles& batch, std::size_t jobs,
                    ToolStreams& streams) {
    std::string text;
    for (const auto& line : batch.lines)
        text += line;
    std::istringstream lines(text);
    const std::string source = options.report.empty() ? options.outputDirectory : options.report;
    const GalleryOutcome outcome = MakeAndSayGallery(
        lines, GallerySettings{options.gallery, source, int(jobs)}, options.quiet, streams);
    if (outcome.page.empty())
        streams.Say(outcome.error);
    return !outcome.page.empty() && outcome.problems.empty();
}

int Run(const Options& given, ToolStreams& streams) {
    if (!given.fromReport.empty())
        return GalleryFromReport(given, streams);
    const std::string ini = given.ini.empty() ? DefaultIni() : given.ini;
    if (auto error = CheckIni(ini); !error.empty())
        return Usage(streams, error);

    // The batch is the files named, listed and found below folders.
    InputFiles inputs;
    if (std::string error; !CollectInputFiles(given, std::cin, &inputs, &error))
        return Usage(streams, error);
    if (auto error = CheckSingleOutput(given, inputs.files.size()); !error.empty())
        return Usage(streams, error);
    if (given.outputFile == "-" && streams.StandardOutputIsTerminal())
        return Usage(streams, "-o -: standard output is a terminal; send the image to a file or "
                              "a pipe");
    Options options = given;
    options.files = inputs.files;
    for (const auto& problem : inputs.problems)
        streams.Say(problem);
    if (!options.quiet)
        for (const auto& notice : inputs.notices)
            streams.Say(notice);

    // This run's part of the batch: its shard of the files, named as in the whole list, less
    // what is done already.
    BatchFiles batch;
    if (std::string error; !SelectBatchFiles(options, inputs.below, batch, &error))
        return Usage(streams, error);
    options.files = batch.files;
    const std::vector<std::string>& outputs = batch.outputs;

    StandardFiles standard;
    if (auto error = StartedAsWorker() ? "" : MakeStandardFiles(options, standard); !error.empty())
        return Usage(streams, error);
    if (!options.gallery.empty() && !StartedAsWorker())
        if (auto error = MakeGalleryFolder(options.gallery); !error.empty())
            return Usage(streams, error);
    if (!options.report.empty() && !StartedAsWorker()) {
        if (std::string reason; !streams.OpenReport(options.report, &reason))
            return Usage(streams, "--report " + options.report + ": " + reason);
        for (const auto& [file, output] : batch.skipped)
            if (!streams.Record(SkippedLine(file, output)))
                return EndWithTheLostStream(streams);
    }
    const std::vector<std::string> noOutputs;
    const Describe readOnly = Requests(options, noOutputs, standard);

    // Once, before any worker is forked, and while the process has one thread.
    PrepareDicomReading(DicomReadingReady::AtFirstUse);

    // A linter: 1 when it found problems (or files it could not read), 0 when none.
    const bool lintOnly = options.lint && !options.job.notes && !options.WantsImage();
    const bool lintFits = lintOnly && options.job.width && !options.files.empty();
    bool lintFound = !inputs.problems.empty();
    if (options.lint) {
        const LintOutcome lint = Lint(options, readOnly, ini, streams);
        if (streams.Lost())
            return EndWithTheLostStream(streams);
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
        return Usage(streams, "component " + error);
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
        const std::size_t misfits = LintFits(quiet, readOnly, job, streams);
        if (streams.Lost())
            return EndWithTheLostStream(streams);
        return misfits > 0 || lintFound ? kFileFailed : 0;
    }

    if (auto folderError = MakeOutputFolders(options, outputs); !folderError.empty())
        return Usage(streams, folderError);
    OverlayJob job(options.job, *component, ini, loneWorker);

    const auto started = std::chrono::steady_clock::now();
    Tally tally;
    tally.total = options.files.size() + batch.skipped.size() + batch.resumed;
    tally.skipped = batch.skipped.size() + batch.resumed;
    tally.jobs = WorkerCount(options);
    const BatchOutcome outcome = RunBatch(
        options, Requests(options, outputs, standard),
        [&](const FileRequest& request, const StageSink& enter) {
            return job.Process(request.file, request.output, enter, request.readFrom);
        },
        [&](std::size_t index, FileReport& report) {
            // Every output the file gave is written, or the file failed and the batch stops.
            bool kept = true;
            for (const auto& message : report.messages)
                if (kept && (report.ok ? !options.quiet : true))
                    kept = streams.Say(message);
            if (kept && options.job.notes)
                kept = streams.Out(report.notes);
            if (kept && report.written && !standard.output.empty())
                kept = streams.Out(ReadWhole(standard.output));
            const std::string lost =
                kept ? "" : "its output was lost (" + LostText(*streams.Lost()) + ")";
            std::string line = ReportLine(report, outputs[index], options.job.frame, lost);
            kept = streams.Record(line) && kept;
            if (!options.gallery.empty())
                batch.lines[batch.places[index]] = std::move(line);
            tally.failed += report.ok && kept ? 0 : 1;
            tally.written += report.written && kept ? 1 : 0;
            streams.Advance();
            return kept;
        },
        [&] {
            CatchInterruptions();
            if (!options.quiet)
                streams.ShowProgress(options.files.size(),
                                     options.job.notes || !standard.output.empty());
        });
    tally.delivered = outcome.delivered;
    streams.EndProgress();
    const std::size_t finished = tally.skipped + tally.delivered;
    if (streams.Lost() && !streams.LostLine())
        return kReaderGone;

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string after = " after " + std::to_string(finished) + " of " +
                              std::to_string(tally.total) + " file" + (tally.total == 1 ? "" : "s");
    if (const auto lost = streams.LostLine())
        streams.Say(*lost + "; the batch stopped" + after);
    const int signal = Interruption();
    if (signal != 0)
        streams.Say("interrupted" + after);
    if (!options.quiet || streams.Lost() || signal != 0)
        streams.Say(Summary(options, tally, seconds));
    if (signal != 0)
        return 128 + signal;
    // A batch that stopped has no gallery; --from-report makes one of its --report.
    const bool galleryFine = options.gallery.empty() || streams.Lost() ||
                             GalleryOfBatch(options, batch, tally.jobs, streams);
    return streams.Lost() || tally.failed || lintFound || !galleryFine ? kFileFailed : 0;
}

} // namespace

int main(int argc, char** argv) {
    host_system::PrepareStandardStreams();
    ToolStreams streams;
    const auto parsed = ParseOptions(host_system::Arguments(argc, argv));
    if (!parsed.error.empty())
        return Usage(streams, parsed.error);
    if (parsed.options.help || parsed.options.version) {
        const std::string text = parsed.options.help
                                     ? std::string(HelpText())
                                     : std::string("vuveza-overlay ") + VUVEZA_VERSION + "\n";
        const int status = streams.Out(text) ? 0 : EndWithTheLostStream(streams);
        if (status == kReaderGone)
            EndAsTheReaderWentAway();
        EndProcess(status);
    }
    int status = 0;
    try {
        status = Run(parsed.options, streams);
    } catch (const std::exception& exception) {
        status = Usage(streams, std::string("stopped: ") + exception.what());
    }
    if (status == kReaderGone)
        EndAsTheReaderWentAway();
    EndProcess(status);
}
