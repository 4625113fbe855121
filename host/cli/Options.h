// The command line of vuveza-overlay: what the user asked for, checked before any file is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vuveza::overlay {

struct PngSettings {
    int level = 1;             // 0 stored, 1-9 compressed; see PngWriter.h for why 1
    std::string filter = "up"; // none, sub, up, avg, paeth or all
};

// The largest view side: a 24-bit view stays well below what a 32-bit size can address.
inline constexpr int kLargestView = 16384;

enum class ImageFormat { Png, Jpeg };

struct Options {
    std::vector<std::string> files;
    bool recursive = false;                // -r: a folder stands for the files below it
    std::string filesFrom;                 // --files-from: one path a line, "-" for standard input
    std::string outputFile;                // -o: one input
    std::string outputDirectory;           // -d: many inputs
    ImageFormat format = ImageFormat::Png; // -o: by its name; -d: --format
    bool formatGiven = false;              // --format was given
    int jpegQuality = 90;
    bool notes = false;
    bool lint = false;
    std::string ini;         // empty: the installed default configuration
    std::string component;   // empty: the library beside the tool
    bool registered = false; // load through the registration instead of a path
    std::optional<int> width, height;
    std::optional<double> zoom;
    std::optional<double> windowCenter, windowWidth;
    std::optional<std::string> presentationState, voi;
    int frame = 1;           // 1-based, as DICOM counts frames
    int margin = 4;          // pixels between the view's edges and the overlay's rectangle
    int jobs = 0;            // 0: the number of cores
    double fileTimeout = 60; // seconds a file may take before its worker is stopped
    long maxImageMb = 1024;  // memory one file's image may take
    PngSettings png;
    bool help = false;
    bool version = false;

    bool WantsImage() const { return !outputFile.empty() || !outputDirectory.empty(); }
    // The inputs are known only once folders are walked and lists read.
    bool InputsExpand() const { return recursive || !filesFrom.empty(); }
};

struct ParsedOptions {
    Options options;
    std::string error; // one line, empty when the command line is sound
};

ParsedOptions ParseOptions(const std::vector<std::string>& arguments);
// The one line against -o when `inputs` files are to be drawn; empty when that is sound.
std::string CheckSingleOutput(const Options& options, std::size_t inputs);
// ".png" or ".jpg", for the names -d gives.
const char* Extension(ImageFormat format);
const char* FormatName(ImageFormat format);
const char* HelpText();

} // namespace vuveza::overlay
