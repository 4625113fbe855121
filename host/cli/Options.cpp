// Parsing is table-driven so that every option has one line that names it, says whether it takes
// a value and stores it; the help text below documents the same table.
#include "host/cli/Options.h"

#include "host/job/ViewGeometry.h"

#include "platform/text.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <utility>

namespace vuveza::host {
namespace {

// The whole text has to be the number: "12x" stops at the x, so last is not end, and a value too
// large for a long comes back as an error. Leading spaces and a plus sign are refused as well,
// since from_chars does not skip them.
std::optional<long> ParseWhole(std::string_view text) {
    long value = 0;
    const auto* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

// Numbers on the command line are read with a decimal point whatever the locale says: a script
// that works in one shell must work in the next.
std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const auto* end = text.data() + text.size();
    // from_chars also reads "inf" and "nan", which is why the result must be finite as well. An
    // exponent is fine: "1e3" gives 1000.
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// ".png" -> PNG, ".jpg" or ".jpeg" -> JPEG, in any letter case.
std::optional<ImageFormat> FormatOfExtension(std::string extension) {
    // The text includes its dot, and no match gives nullopt. The callers, --format and
    // CheckOutputName, each word their own message for that.
    extension = vuveza::platform::FoldedAscii(extension);
    if (extension == ".png")
        return ImageFormat::Png;
    if (extension == ".jpg" || extension == ".jpeg")
        return ImageFormat::Jpeg;
    return std::nullopt;
}

using Store = std::function<std::string(Options&, const std::string&)>;

// Checked before --shard narrows its two numbers from long to unsigned, so the conversion loses
// nothing.
constexpr long kMostShards = 1000000;

// One row of the table. takesValue tells ParseOptions whether to look for a value, and store puts
// it into the options, returning an empty text on success or the message to show the user.
struct OptionRule {
    const char* shortName; // may be null
    const char* longName;
    bool takesValue;
    Store store;
};

// Both ends of the range are allowed. On failure out is left as it was, so callers that pass a
// local 0 copy that 0 into the options together with the message; ParseOptions stops at the
// message.
std::string NeedsWhole(const char* name, const std::string& text, long low, long high, long* out) {
    const auto value = ParseWhole(text);
    if (!value || *value < low || *value > high)
        return std::string(name) + " wants a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", not \"" + text + "\"";
    *out = *value;
    return {};
}

// Any finite number passes here, zero and negative ones included; a narrower range is up to the
// caller, as --ww does. On failure the optional keeps what it held before.
std::string StoreNumber(const char* name, const std::string& text, std::optional<double>* out) {
    const auto value = ParseNumber(text);
    if (!value)
        return std::string(name) + " wants a number, not \"" + text + "\"";
    *out = *value;
    return {};
}

// "640x480" or "3/8": two whole numbers either side of the first of separators.
std::pair<std::optional<long>, std::optional<long>> ParseWholePair(std::string_view text,
                                                                   std::string_view separators) {
    // Only the first separator splits. "640x480x2" becomes "640" and "480x2", and the second half
    // is then refused by ParseWhole; "x480" has an empty first half, refused the same way.
    const auto at = text.find_first_of(separators);
    if (at == std::string_view::npos)
        return {std::nullopt, std::nullopt};
    return {ParseWhole(text.substr(0, at)), ParseWhole(text.substr(at + 1))};
}

// Two limits apply in turn: each side on its own, then the view as a whole, since two permitted
// sides can still make too many pixels together. The job's size is written after both have passed.
std::string StoreSize(Options& options, const std::string& text) {
    const auto [width, height] = ParseWholePair(text, "xX");
    if (!width || !height || *width < 1 || *height < 1 || *width > kLargestView ||
        *height > kLargestView)
        return "--size wants WIDTHxHEIGHT in pixels (1 to " + std::to_string(kLargestView) +
               " each), not \"" + text + "\"";
    // Each side is known to lie between 1 and kLargestView by now, so the narrowing to int comes
    // after the range check and not before it.
    const ViewSize asked{static_cast<int>(*width), static_cast<int>(*height)};
    if (!ViewFits(asked.width, asked.height)) {
        // The message offers a size of the same shape that would be accepted, so the user need not
        // search for one.
        const ViewSize most = LargestViewLike(asked);
        // Shifting right by 20 divides the byte count by 1048576, so 268435456 bytes would read as
        // 256 MB.
        return "--size " + text + " is more than a view may be (" +
               std::to_string(kMostViewBytes >> 20) + " MB of pixels): at that shape at most " +
               std::to_string(most.width) + "x" + std::to_string(most.height);
    }
    options.job.width = static_cast<int>(*width);
    options.job.height = static_cast<int>(*height);
    return {};
}

std::string StoreZoom(Options& options, const std::string& text) {
    // The sign is cut off before the number is read: "150%" becomes 150 and is stored as 1.5, the
    // same as a plain "1.5". A lone "%" leaves an empty text, which ParseNumber refuses.
    const bool percent = !text.empty() && text.back() == '%';
    const auto value = ParseNumber(percent ? text.substr(0, text.size() - 1) : text);
    if (!value || *value <= 0)
        return "--zoom wants a positive factor (1.5) or percentage (150%), not \"" + text + "\"";
    options.job.zoom = percent ? *value / 100 : *value;
    return {};
}

// Built once, on the first call, and not changed afterwards, so the rule pointers that Find
// returns stay valid for the rest of the program. A new option needs its row here and its lines in
// HelpText, which is separate text.
const std::vector<OptionRule>& Table() {
    static const std::vector<OptionRule> table = {
        {"-r", "--recursive", false,
         [](Options& o, const std::string&) {
             o.recursive = true;
             return std::string();
         }},
        {nullptr, "--files-from", true,
         [](Options& o, const std::string& v) {
             // An empty value can arrive, as in "--files-from=". Stored without a message it would
             // look just like the option not being given, because filesFrom.empty() means that
             // there is no list.
             o.filesFrom = v;
             return v.empty() ? std::string("--files-from wants a file name, or - for standard "
                                            "input")
                              : std::string();
         }},
        {"-0", "--null", false,
         [](Options& o, const std::string&) {
             o.nullSeparated = true;
             return std::string();
         }},
        {nullptr, "--format", true,
         [](Options& o, const std::string& v) {
             // The added dot lets this share the table of file extensions, so "jpg", "JPG" and
             // "jpeg" all choose JPEG.
             const auto format = FormatOfExtension("." + v);
             if (!format)
                 return "--format wants png or jpeg, not \"" + v + "\"";
             o.job.image.format = *format;
             // The format by itself cannot show whether the user chose it or it is the default;
             // CheckOutputName needs to know, as it refuses --format beside a named -o file.
             o.formatGiven = true;
             return std::string();
         }},
        {nullptr, "--jpeg-quality", true,
         [](Options& o, const std::string& v) {
             // A value out of range, such as 101, leaves this at 0. That 0 reaches the options
             // too, but with a message that ends the parsing.
             long quality = 0;
             auto error = NeedsWhole("--jpeg-quality", v, 1, 100, &quality);
             o.job.image.jpegQuality = static_cast<int>(quality);
             return error;
         }},
        {"-o", "--output", true,
         [](Options& o, const std::string& v) {
             // The name is not checked yet. Whether it fits depends on options that may still
             // follow, such as --format or -d, so CheckCombination judges it once all arguments
             // are read.
             o.outputFile = v;
             return std::string();
         }},
        {"-d", "--output-dir", true,
         [](Options& o, const std::string& v) {
             o.outputDirectory = v;
             return std::string();
         }},
        {nullptr, "--notes", false,
         [](Options& o, const std::string&) {
             o.job.notes = true;
             return std::string();
         }},
        {nullptr, "--gallery", true,
         [](Options& o, const std::string& v) {
             // An empty gallery means that none was asked for, so an empty value is refused here
             // instead of being dropped silently.
             o.gallery = v;
             return v.empty() ? std::string("--gallery wants a folder") : std::string();
         }},
        {nullptr, "--from-report", true,
         [](Options& o, const std::string& v) {
             o.fromReport = v;
             return v.empty() ? std::string("--from-report wants a report file") : std::string();
         }},
        {nullptr, "--lint", false,
         [](Options& o, const std::string&) {
             o.lint = true;
             return std::string();
         }},
        {nullptr, "--ini", true,
         [](Options& o, const std::string& v) {
             o.ini = v;
             return std::string();
         }},
        {nullptr, "--component", true,
         [](Options& o, const std::string& v) {
             o.component = v;
             return std::string();
         }},
        {nullptr, "--registered", false,
         [](Options& o, const std::string&) {
             o.registered = true;
             return std::string();
         }},
        {nullptr, "--size", true, StoreSize},
        {nullptr, "--zoom", true, StoreZoom},
        {nullptr, "--wc", true,
         [](Options& o, const std::string& v) {
             // A centre may be zero or negative, as in "--wc -600", so being a finite number is
             // enough.
             return StoreNumber("--wc", v, &o.job.windowCenter);
         }},
        {nullptr, "--ww", true,
         [](Options& o, const std::string& v) {
             auto error = StoreNumber("--ww", v, &o.job.windowWidth);
             // The optional may be read here because an empty error means StoreNumber has just
             // filled it. "0" and "-5" are numbers and get this far, but a window needs some
             // width.
             if (error.empty() && !(*o.job.windowWidth > 0))
                 error = "--ww wants a window width above 0, not \"" + v + "\"";
             return error;
         }},
        {nullptr, "--ps", true,
         [](Options& o, const std::string& v) {
             o.job.presentationState = v;
             return std::string();
         }},
        {nullptr, "--voi", true,
         [](Options& o, const std::string& v) {
             o.job.voi = v;
             return std::string();
         }},
        {nullptr, "--frame", true,
         [](Options& o, const std::string& v) {
             long frame = 0;
             // The upper end, 1 << 30 or 1073741824, still fits an int, so the conversion below
             // keeps the value. Whether the file has that many frames is not known at this point.
             auto error = NeedsWhole("--frame", v, 1, 1 << 30, &frame);
             o.job.frame = static_cast<int>(frame);
             return error;
         }},
        {nullptr, "--margin", true,
         [](Options& o, const std::string& v) {
             long margin = 0;
             // The margin is taken off both sides, so at half of kLargestView the two together do
             // not exceed the largest view. It is not compared with --size here, which may come
             // later on the command line.
             auto error = NeedsWhole("--margin", v, 0, kLargestView / 2, &margin);
             o.job.margin = static_cast<int>(margin);
             return error;
         }},
        {"-j", "--jobs", true,
         [](Options& o, const std::string& v) {
             long jobs = 0;
             // NeedsWhole refuses 0, so a number of jobs given by the user is at least 1.
             auto error = NeedsWhole("--jobs", v, 1, 1024, &jobs);
             o.jobs = static_cast<int>(jobs);
             return error;
         }},
        {nullptr, "--report", true,
         [](Options& o, const std::string& v) {
             o.report = v;
             // A report needs the per-file record, so naming one switches it on. CheckBatchGallery
             // switches it on as well, after all options are read, so the order of --report and
             // --gallery does not matter.
             o.job.record = !v.empty();
             return v.empty() ? std::string("--report wants a file name") : std::string();
         }},
        {nullptr, "--shard", true,
         [](Options& o, const std::string& v) {
             const auto [k, n] = ParseWholePair(v, "/");
             // Shards count from 1, and K may equal N: "4/4" is the last of four, "5/4" is
             // refused. "2/4/8" fails too, since its second half "4/8" is not a whole number. The
             // pointers are tested before the values are read.
             if (!k || !n || *k < 1 || *n < 1 || *k > *n || *n > kMostShards)
                 return "--shard wants K/N, shard K of N from 1 to N (N at most " +
                        std::to_string(kMostShards) + "), not \"" + v + "\"";
             o.shard = {static_cast<unsigned>(*k), static_cast<unsigned>(*n)};
             return std::string();
         }},
        {nullptr, "--skip-existing", false,
         [](Options& o, const std::string&) {
             o.skipExisting = true;
             return std::string();
         }},
        {nullptr, "--resume", true,
         [](Options& o, const std::string& v) {
             // Whether the report exists is not asked here: FindDoneFiles treats a missing one as
             // nothing done yet, so a first run and its reruns can use the same command line.
             o.resume = v;
             return v.empty() ? std::string("--resume wants the file of an earlier --report")
                              : std::string();
         }},
        {"-q", "--quiet", false,
         [](Options& o, const std::string&) {
             o.quiet = true;
             return std::string();
         }},
        {nullptr, "--file-timeout", true,
         [](Options& o, const std::string& v) {
             // Fractions are allowed, so "0.5" is half a second. Zero is refused, not taken to
             // mean no limit.
             const auto seconds = ParseNumber(v);
             if (!seconds || *seconds <= 0 || *seconds > 86400)
                 return "--file-timeout wants seconds, more than 0 and at most 86400, not \"" + v +
                        "\"";
             o.fileTimeout = *seconds;
             return std::string();
         }},
        {nullptr, "--max-image-mb", true,
         [](Options& o, const std::string& v) {
             // Goes straight into the job, which holds a long, so no local copy is needed; a
             // refused value leaves the job's default in place. The range is 16 to 1 << 20, that
             // is 1048576.
             return NeedsWhole("--max-image-mb", v, 16, 1 << 20, &o.job.maxImageMb);
         }},
        {nullptr, "--png-level", true,
         [](Options& o, const std::string& v) {
             // Level 0 is a valid choice, so the 0 left by a refused value cannot be told from it;
             // the returned message is what marks the failure.
             long level = 0;
             auto error = NeedsWhole("--png-level", v, 0, 9, &level);
             o.job.image.png.level = static_cast<int>(level);
             return error;
         }},
        {nullptr, "--filter", true,
         [](Options& o, const std::string& v) {
             // The names must match exactly, in lower case, unlike the value of --format.
             const std::pair<const char*, FilterRequest> filters[] = {
                 {"auto", FilterRequest::Auto},
                 {"smooth", FilterRequest::Smooth},
                 {"nearest", FilterRequest::Nearest}};
             for (const auto& [name, filter] : filters)
                 if (v == name) {
                     o.job.filter = filter;
                     return std::string();
                 }
             return "--filter wants nearest, smooth or auto, not \"" + v + "\"";
         }},
        {nullptr, "--png-filter", true,
         [](Options& o, const std::string& v) {
             // The filter is kept as text, so this list is the check that an unknown name does not
             // travel on with the job.
             for (const char* name : {"none", "sub", "up", "avg", "paeth", "all"})
                 if (v == name) {
                     o.job.image.png.filter = v;
                     return std::string();
                 }
             return "--png-filter wants none, sub, up, avg, paeth or all, not \"" + v + "\"";
         }},
        {"-h", "--help", false,
         [](Options& o, const std::string&) {
             o.help = true;
             return std::string();
         }},
        {nullptr, "--version", false,
         [](Options& o, const std::string&) {
             o.version = true;
             return std::string();
         }},
    };
    return table;
}

// A name must match in full: "--rep" does not find --report. The null test has to come first,
// because comparing a string_view with a null pointer would read through it.
const OptionRule* Find(std::string_view name) {
    for (const auto& rule : Table())
        if ((rule.shortName && name == rule.shortName) || name == rule.longName)
            return &rule;
    return nullptr;
}

// Lets the name given to -o choose the format, so the file's content agrees with its extension. It
// changes the options only when the name is accepted.
std::string CheckOutputName(Options& o) {
    if (o.outputFile.empty() || o.outputFile == "-")
        return {}; // standard output takes --format, or PNG
    if (o.formatGiven)
        return "--format is for -d; -o takes the format from its name (.png, .jpg or .jpeg)";
    // A dot counts only after the last slash. In "out.d/image" the dot is at 3 and the slash at 5,
    // so the name has no extension and is refused; in "out.d/image.png" the last dot follows the
    // slash and gives ".png".
    const auto dot = o.outputFile.rfind('.');
    const auto slash = o.outputFile.rfind('/');
    const auto format = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                            ? FormatOfExtension(o.outputFile.substr(dot))
                            : std::nullopt;
    if (!format)
        return "-o " + o.outputFile + ": the name must end in .png (PNG), or .jpg or .jpeg (JPEG)";
    o.job.image.format = *format;
    return {};
}

// --gallery DIR with files: the page of the batch, drawn into -d or into the gallery's own
// DIR/images.
std::string CheckBatchGallery(Options& o) {
    // Tested before outputDirectory gets its default below; otherwise -o with --gallery would be
    // reported as a clash with a -d the user never gave.
    if (!o.outputFile.empty())
        return "--gallery draws the batch into -d DIR or into its own folder; -o writes one image";
    if (o.lint)
        return "--gallery shows a batch that draws its files, not --lint";
    o.job.record = true; // the page is made of the batch's report lines
    // A folder from -d is kept. Without one, "--gallery out" puts the images into the folder
    // images below out, and this is settled before CheckCombination goes on to its WantsImage()
    // tests.
    if (o.outputDirectory.empty())
        o.outputDirectory = platform::Utf8FromPath(platform::PathFromUtf8(o.gallery) / "images");
    return {};
}

// --from-report makes a gallery of what a batch did earlier, and does nothing else.
std::string CheckGalleryFromReport(const Options& o) {
    // The gallery's folder is the one thing this mode writes to, so there is no default for it.
    if (o.gallery.empty())
        return "--from-report makes a gallery: give --gallery DIR too";
    // Options that would read inputs or start a batch are refused instead of ignored, so nobody
    // takes the old results for new ones. A shard count of 1 is the whole batch and passes.
    if (!o.files.empty() || !o.filesFrom.empty() || o.recursive || o.WantsImage() || o.job.notes ||
        o.lint || !o.report.empty() || o.shard.n > 1 || o.skipExisting || !o.resume.empty())
        return "--from-report makes the gallery of a batch done before; it takes no FILE, -r, "
               "--files-from, -o, -d, --notes, --lint, --report, --shard, --skip-existing or "
               "--resume";
    return {};
}

// Runs after all arguments are stored and returns the first objection, or an empty text. The order
// matters: modes that need no further checks leave early, and the gallery comes before the general
// tests because it fills in fields. The options are not const since job.record, outputDirectory
// and the image format may be set on the way.
std::string CheckCombination(Options& o) {
    // A request for help or the version stands whatever else is given, so "--help" without a FILE
    // is no error. A bad option is still reported, as ParseOptions stops there before coming here.
    if (o.help || o.version)
        return {};
    if (!o.fromReport.empty())
        return CheckGalleryFromReport(o);
    // The gallery's rules come on top of the others: when they pass, the checks below still apply
    // to the same options.
    if (!o.gallery.empty())
        if (auto error = CheckBatchGallery(o); !error.empty())
            return error;
    if (!o.outputFile.empty() && !o.outputDirectory.empty())
        return "-o and -d exclude each other: -o writes one file, -d a folder of them";
    if (o.lint && o.job.notes)
        return "--lint and --notes both write to standard output; run them one at a time";
    // Linting explains the configuration and draws nothing, so there is no finished work to
    // record, divide or skip.
    if (o.lint && (!o.report.empty() || o.shard.n > 1 || o.skipExisting || !o.resume.empty()))
        return "--report, --shard, --skip-existing and --resume are for a batch that draws or "
               "notes its files, not --lint";
    // Skipping rests on finding an image on disk. Standard output leaves none behind, so "-o -" is
    // refused as well.
    if (o.skipExisting && (!o.WantsImage() || o.outputFile == "-"))
        return "--skip-existing skips the files whose image exists: give -d DIR or -o FILE";
    // The image bytes would be mixed with the text in one stream, and neither could be read back.
    if (o.outputFile == "-" && (o.lint || o.job.notes))
        return std::string("-o - and ") + (o.lint ? "--lint" : "--notes") +
               " both write to standard output; run them one at a time";
    // Whoever reads standard input first leaves nothing for a second reader. Two "-" among the
    // files are refused, and so is one "-" when the list of names comes from there too.
    if (const auto dashes = std::count(o.files.begin(), o.files.end(), "-");
        dashes > 1 || (dashes == 1 && o.filesFrom == "-"))
        return "standard input can be read once: give - as one FILE, or --files-from -";
    if (!o.WantsImage() && !o.job.notes && !o.lint)
        return "nothing to do: give -o OUT.png, -d DIR, --notes or --lint (see --help)";
    // Only linting by itself may go without files, as it then explains the configuration for all
    // modalities. With an image or notes asked for as well, there must be a file to work on. A
    // --files-from list counts as input here even if it turns out to be empty.
    if (o.files.empty() && o.filesFrom.empty() && !(o.lint && !o.WantsImage() && !o.job.notes))
        return "no DICOM file given (see --help)";
    // The number of arguments says little when they can stand for more files, so the test is left
    // out then. CheckSingleOutput is public, so it can be asked again with the real count.
    if (!o.InputsExpand())
        if (auto error = CheckSingleOutput(o, o.files.size()); !error.empty())
            return error;
    // Comes after the tests on -o as a whole, so a clash with -d or too many files is reported
    // before a wrong extension.
    if (auto error = CheckOutputName(o); !error.empty())
        return error;
    if (o.registered && !o.component.empty())
        return "--registered and --component exclude each other";
    return {};
}

} // namespace

// Only exactly one input passes once -o is given, so a list or folder that yields none is refused
// too. For 3 plain files the text reads "-o writes one image but 3 files were given; use -d DIR
// for many".
std::string CheckSingleOutput(const Options& options, std::size_t inputs) {
    if (options.outputFile.empty() || inputs == 1)
        return {};
    return "-o writes one image but " + std::to_string(inputs) + " files were given" +
           (options.InputsExpand() ? " or found" : "") + "; use -d DIR for many";
}

// Names come in the table's order, a short form just before its long one, with their dashes. Taken
// from the rules themselves, the result follows the table when an option is added.
std::vector<std::string> OptionNames() {
    std::vector<std::string> names;
    for (const auto& rule : Table()) {
        if (rule.shortName)
            names.push_back(rule.shortName);
        names.push_back(rule.longName);
    }
    return names;
}

// Goes through the arguments once, from left to right: files are collected, options looked up and
// stored at once. The first error ends it, with the options holding what was stored up to then, so
// a caller must look at error before using them. Files and options may be mixed in any order.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    Options& options = parsed.options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is too short to be an option and counts as a file, meaning standard input; an
        // empty argument is kept as a file name as well.
        if (onlyFiles || argument.size() < 2 || argument[0] != '-') {
            options.files.push_back(argument);
            continue;
        }
        // Everything after the first "--" is a file, so "-- -x.dcm" names a file that begins with
        // a dash. A second "--" is then a file name too.
        if (argument == "--") {
            onlyFiles = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> value;
        // Only long options are split, and at the first equals sign: "--ini=a=b.ini" gives the
        // value "a=b.ini". For a short option the sign is part of the value, so "-o=x.png" asks
        // for a file named "=x.png".
        if (const auto equals = argument.find('=');
            argument.starts_with("--") && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        } else if (!argument.starts_with("--") && argument.size() > 2) {
            // A short option's value may follow it at once, as in -j4 or -oout.png.
            if (const OptionRule* rule = Find(argument.substr(0, 2)); rule && rule->takesValue) {
                name = argument.substr(0, 2);
                value = argument.substr(2);
            }
        }
        // Short flags cannot be joined: in "-rq" the -r takes no value, so the name stays "-rq"
        // and is not found.
        const OptionRule* rule = Find(name);
        if (rule == nullptr) {
            parsed.error = "unknown option \"" + name + "\" (see --help)";
            return parsed;
        }
        // A value that is present but empty, as in "--ps=", counts as given and does not use up
        // the next argument.
        if (rule->takesValue && !value) {
            if (i + 1 == arguments.size()) {
                parsed.error = name + " needs a value (see --help)";
                return parsed;
            }
            // The next argument is taken whatever it looks like, which lets "--wc -600" work. It
            // also means that "-o -q" writes to a file rule for "-q" and does not switch on quiet.
            // The increment keeps the loop from seeing the value again as a file or an option.
            value = arguments[++i];
        } else if (!rule->takesValue && value) {
            // Reached by the long form with an equals sign, such as "--quiet=1"; dropping the
            // value silently would make "--quiet=0" do the opposite of what it says.
            parsed.error = name + " takes no value";
            return parsed;
        }
        // Flags get an empty text, which their store functions ignore. An option given twice is
        // stored twice, so the later one holds: "-j4 -j8" runs 8 jobs.
        if (auto error = rule->store(options, value.value_or(std::string())); !error.empty()) {
            parsed.error = std::move(error);
            return parsed;
        }
    }
    // Waits until every argument is stored, so the result does not depend on the order in which
    // the options were typed.
    parsed.error = CheckCombination(options);
    return parsed;
}

// A raw string, shown with its line breaks and spaces just as they stand here. It is not built
// from Table(), so names, ranges and defaults are repeated by hand: a change to a limit such as
// the 1 to 100 of --jpeg-quality has to be made in both places. A closing parenthesis directly
// followed by a double quote would end the text early.
const char* HelpText() {
    return R"(usage: vuveza-overlay [options] FILE...   (short options take -xVALUE or -x VALUE)

Draws the DICOM information overlay of each FILE with the VUVEZA Visual DICOM Info component,
as a viewer would, and writes the images, the notes or an explanation of the configuration.

A FILE named - is standard input (read whole first; -d names its image stdin.png).

What to write (at least one):
  -o, --output OUT.png   the image of the one FILE with its overlay: a 24-bit PNG, or a JPEG
                         when OUT ends in .jpg or .jpeg (other names are refused); -o - writes
                         it to standard output (never to a terminal), as --format says
  -d, --output-dir DIR   one image per FILE into DIR (made if missing), named after the FILE
                         (NAME.dcm gives NAME.png, any other name gets .png added; a name that
                         repeats gets _2, _3, ... in the order of the FILEs' names, so any
                         order of one list gives the same names); a FILE found by -r keeps its
                         path below the folder it was found in. Only this batch's images are
                         written: what else DIR holds stays as it is
      --format F         the images -d writes: png (default) or jpeg
      --filter F         how the picture is resampled into the view: smooth (an area filter
                         where it shrinks, bilinear where it grows), nearest (each pixel a
                         block, as labels are shown) or auto (the default: nearest for label
                         maps - segmentations, their palette label maps among them, and one
                         bit a pixel - and for an enlargement beyond 4 x, else smooth)
      --jpeg-quality Q   JPEG quality 1-100 (default 90)
      --notes            one JSON object per FILE on standard output (UTF-8): file, status,
                         visible, fontHeight, the notes of each corner (TLC, TRC, BLC, BRC, top
                         to bottom), the five viewer notes (Zoom, PS, VOI, WC, WW), the frame
                         shown, and "frameFallback" when its functional groups are broken and
                         the top-level values are shown instead; status is
                         "ok", or the component's status text, or "error" with the reason in
                         "error" for a file that cannot be used
      --gallery DIR      a page to look at the batch with, DIR/index.html (it needs no server
                         and opens from file://): every file in the batch's order with its
                         picture as a thumbnail linked to its image, its status, frame, font
                         height and the notes of each corner as text, and why it failed or
                         its overlay is hidden; a summary at the top, and filters by status,
                         modality, reason and text. The images go to -d DIR2, or without -d
                         to DIR/images/; thumbnails to DIR/thumbnails/. Nothing from a file
                         becomes markup or script
      --from-report REPORT  with --gallery and nothing else: the gallery of a batch done
                         before, from its report (one JSON object a line) and the images it
                         names, without drawing again; relative image names are read from
                         the current folder, as the batch named them
      --lint             explain the configuration as the component reads it, for the
                         modalities of the FILEs or, without FILEs, for all; with --size, also
                         whether each FILE's overlay fits that view and at which font height.
                         Exit status 1 when it found problems (or a FILE that does not fit or
                         cannot be read), 0 when none, 2 for a bad command line

The overlay:
      --ini FILE         the INI configuration (default: the installed default.ini)
      --size WxH         the view in pixels (default: the image size enlarged, aspect kept,
                         until its shorter side is 512 - an image that large keeps its size;
                         512x512 for a file without an image). A view holds at most 256 MB
                         of pixels (9458x9458 at most square), and an image larger than that is
                         drawn into the largest view of its shape. When the notes do not fit even
                         at the minimum font height, the component hides the overlay: a line on
                         standard error (and "hidden" in --notes) names the smallest view of
                         that shape that shows it
      --margin N         the overlay's rectangle is the view inset by N pixels on every side
                         (default 4; a view too small for it keeps one pixel)
      --zoom Z           the zoom note, a factor (1.5) or percentage (150%); default: the
                         scale at which the image fits into the display rectangle
      --wc C, --ww W     window centre and width in the modality's units (a PET's SUV may
                         want a width below 1), for the picture and the WC/WW notes; a
                         colour picture has none; default: the file's first window, else
                         the span of the frame's values, its padding left out
      --ps TEXT          the PS note (default empty)
      --voi TEXT         the VOI note (default: the file's window explanation, if any)
      --frame N          the frame of a multi-frame image, from 1 (default 1); the notes
                         and the window are that frame's: the values of its Shared and
                         Per-frame Functional Groups count as the file's own, and the
                         file's top-level elements win where both have one

The component:
      --component PATH   load the component library from PATH (default: the library installed
                         beside this tool, ../lib/libvuveza_info.so, or the registered one
                         when there is none)
      --registered       load the component through its registration (vuveza-regsvr, in
                         $VUVEZA_REGISTRY or the user's data directory)

The batch:
  -r, --recursive        a FILE that is a folder stands for every file below it, in the order
                         of their paths; a link to a folder is not followed, and a link to
                         nothing or one that loops is skipped, each with a line (the latter
                         two count as failures)
      --files-from LIST  the FILEs named in LIST too, one path a line, after those on the
                         command line; - reads standard input; a LIST that is missing or
                         cannot be read stops the tool before any FILE (status 2)
  -0, --null             the names in LIST end in NUL instead, as find -print0 writes them,
                         so a name may hold a newline
  -j, --jobs N, -jN      files processed in parallel (default: the processors the tool may use,
                         by its CPU affinity and within a CPU quota of its cgroup); output and
                         messages keep the order of the FILEs; each job is a worker process,
                         so a FILE that crashes the DICOM reader or a decoder costs that FILE
                         alone
      --report FILE      one JSON line for each FILE appended to FILE, in the order of the FILEs
                         as each is done: the FILE, its image after renaming ("output"),
                         "status", "error", "modality", "frame", "ms" and its notes
                         (docs/report.md); each line is written whole, so a batch that is
                         killed leaves a report of what it did
      --shard K/N        only the FILEs of shard K of N (1 <= K <= N): a FILE's shard follows
                         from its name alone, so N machines given the same list, in any order,
                         with K = 1..N do each FILE once; output names are those of the whole
                         list, so shards never take each other's names
      --skip-existing    leave out the FILEs whose image exists complete (a rerun of a batch
                         that was stopped); the report gives them status "skipped"
      --resume REPORT    leave out the FILEs whose latest line in REPORT (an earlier --report)
                         says "ok" or "skipped" for the same output, still there complete; a
                         REPORT that does not exist yet leaves out nothing. Give the same file
                         to --report, and a rerun adds the lines of what it does
  -q, --quiet            only what went wrong on standard error: no progress bar, no summary,
                         no notes on files that are done (an overlay hidden, a file read with
                         errors) or on links not followed
      --file-timeout S   seconds one FILE may take before its worker is stopped and the FILE
                         reported (default 60)
      --max-image-mb N   memory in MiB that rendering one FILE's frame may take (its pixels,
                         their working copies and the view; default 1024); a FILE that needs
                         more, or declares more pixels than it holds, is reported before any
                         pixel is read, and each worker process is limited to about N + 512
                         MiB, so a batch takes at most about jobs x (N + 512) MiB
      --png-level N      compression 0-9: 0 stores the pixels uncompressed, 1 (the default) is
                         ISA-L's fastest useful level, 2-9 its level 2 (a little smaller, a
                         quarter slower)
      --png-filter F     row filter: none, sub, up, avg, paeth or all (default up, the smallest
                         at level 1 for scaled-up medical images)
  -h, --help             this text
      --version          the version

A FILE that cannot be read, is not DICOM, has no image when an image is asked for, crashes or
exhausts the reader or a decoder, or overruns --file-timeout gives one line on standard error
naming it and the reason (with --notes also its object with status "error"), and the batch
goes on. Names in these lines show control characters and bytes that are not UTF-8 as escapes
(\n, \x1b, \xff); in JSON a name that is not UTF-8 comes whole beside its readable form, its
bytes in base64 ("fileBytes"). A progress bar is drawn when standard error is a terminal and
standard output is not that terminal carrying notes or an image; a summary line ends every
batch, with the number of jobs it ran.

Every write is checked. When standard output or error cannot be written (a full disk, a
failing device), the batch stops with a line that says so and exit status 1, and a FILE whose
output was lost is not counted ok; JSON lines are written whole, each at once. When the reader
of standard output goes away (| head), the tool ends quietly, as Unix tools do, by SIGPIPE
(on Windows with status 1).
SIGINT or SIGTERM (Ctrl+C, Ctrl+Break) stops a batch: no more FILEs are begun, the workers
finish the ones they hold (at most 2 s), what is done is written, and the tool says
"interrupted after N of M files" with the summary; a second one ends it at once.

Exit status: 0 when every FILE is done; 1 when a FILE failed or an output was lost; 2 for a bad
command line, a configuration file that is missing or unreadable, or a component that cannot
be loaded; 130 after SIGINT, 143 after SIGTERM. --lint and --notes both write to standard
output and are run one at a time.
)";
}

} // namespace vuveza::host
