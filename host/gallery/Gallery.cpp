/*
 * Turns a batch report into a gallery folder: index.html and a subfolder of thumbnails.
 * MakeGallery makes the folders, reads the report, wraps its entries in items, has several threads
 * fill in links and thumbnails, then gathers the problems and writes the page. A missing thumbnail
 * only adds a problem to the outcome; a folder or page that cannot be written sets outcome.error
 * and ends the run.
 */
#include "host/gallery/Gallery.h"

#include "Thumbnails.h"
#include "host/gallery/GalleryPage.h"
#include "host/gallery/HtmlText.h"
#include "host/output/OutputFile.h"

#include "platform/utf8_path.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace vuveza::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kThumbnailFolder = "thumbnails";

// "thumbnails/000042.jpg": the entry's place in the batch's order.
std::string ThumbnailName(std::size_t number) {
    // Six digits are the least, not the most: a 20-digit number still fits, with 10 + 1 + 20 + 4
    // characters and the terminator making 36.
    char name[40];
    std::snprintf(name, sizeof name, "%s/%06zu.jpg", kThumbnailFolder, number);
    return name;
}

// A failed entry may still name an output, which is then neither linked nor drawn small.
bool HasImage(const GalleryEntry& entry) {
    return !entry.output.empty() && entry.state != EntryState::Failed;
}

// An image of the batch in the thumbnails' folder would be written over by a thumbnail.
bool AmongThumbnails(const fs::path& image, const fs::path& folder) {
    std::error_code error;
    const fs::path thumbnails = fs::absolute(folder / kThumbnailFolder, error).lexically_normal();
    // An image outside the folder gives a path that begins with "..", such as "../a.png"; one
    // inside gives "a.jpg". An empty path means that no relative one exists.
    const fs::path inside =
        fs::absolute(image, error).lexically_normal().lexically_relative(thumbnails);
    return !inside.empty() && *inside.begin() != "..";
}

// Makes the thumbnails of items on `jobs` threads; an item whose image cannot be read or whose
// thumbnail cannot be written gets the reason instead.
void MakeThumbnails(std::vector<GalleryItem>& items, const fs::path& folder, int jobs) {
    // Each thread claims the next index by the atomic increment, so no item is handled by two
    // threads and the items need no lock.
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t i; (i = next++) < items.size();) {
            GalleryItem& item = items[i];
            if (!HasImage(*item.entry))
                continue;
            const fs::path image = platform::PathFromUtf8(item.entry->output);
            std::error_code error;
            // The link is set before the thumbnail is tried, so that a card without a thumbnail
            // can still lead to its image.
            if (fs::exists(image, error))
                item.image = LinkTo(image, folder);
            if (AmongThumbnails(image, folder)) {
                item.imageProblem = item.entry->output +
                                    " lies in the gallery's folder of "
                                    "thumbnails, where it would be written over";
                continue;
            }
            // Counted from 1, like the number the page gives the entry: items[0] gets
            // "thumbnails/000001.jpg".
            const std::string name = ThumbnailName(i + 1);
            ThumbnailSize size;
            std::string reason;
            if (MakeThumbnail(item.entry->output, platform::Utf8FromPath(folder / name), &size,
                              &reason)) {
                item.thumbnail = name;
                item.thumbnailWidth = size.width;
                item.thumbnailHeight = size.height;
            } else {
                item.imageProblem = reason;
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, hence the 1.
    const std::size_t wanted =
        jobs > 0 ? std::size_t(jobs) : std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread works too: 8 jobs and 3 items start two more threads.
    for (std::size_t t = 1; t < std::min(wanted, items.size()); ++t)
        threads.emplace_back(work);
    work();
    // The threads use this function's locals by reference, so all must end before it returns.
    for (auto& thread : threads)
        thread.join();
}

} // namespace

std::string MakeGalleryFolder(const std::string& folder) {
    const fs::path thumbnails = platform::PathFromUtf8(folder) / kThumbnailFolder;
    std::error_code error;
    fs::create_directories(thumbnails, error);
    // An existing folder is no error, so the test is whether the folder is there now, not whether
    // it was created.
    if (fs::is_directory(thumbnails))
        return {};
    return "cannot make the gallery folder " + platform::Utf8FromPath(thumbnails) +
           (error ? " (" + error.message() + ")" : "");
}

GalleryOutcome MakeGallery(std::istream& lines, const GallerySettings& settings) {
    GalleryOutcome outcome;
    const fs::path folder = platform::PathFromUtf8(settings.folder);
    if (outcome.error = MakeGalleryFolder(settings.folder); !outcome.error.empty())
        return outcome;
    const Report report = ReadReport(lines);
    PageContent content;
    content.source = settings.source;
    content.unreadLines = report.unreadLines;
    for (const auto& entry : report.entries) {
        GalleryItem item;
        // The item only points at the entry; the report must stay alive and unchanged until the
        // page is built.
        item.entry = &entry;
        content.items.push_back(item);
    }
    MakeThumbnails(content.items, folder, settings.jobs);

    for (const std::size_t line : report.unreadLines)
        outcome.problems.push_back(settings.source + ":" + std::to_string(line) +
                                   ": not a report line; left out of the gallery");
    for (const auto& item : content.items) {
        outcome.thumbnails += item.thumbnail.empty() ? 0 : 1;
        if (!item.imageProblem.empty())
            outcome.problems.push_back(item.entry->file + ": no thumbnail: " + item.imageProblem);
    }
    outcome.files = content.items.size();
    const std::string page = GalleryPage(content);
    const std::string path = platform::Utf8FromPath(folder / "index.html");
    if (!WriteOutputFile(path, {reinterpret_cast<const std::uint8_t*>(page.data()), page.size()},
                         &outcome.error))
        return outcome;
    // Set only once the page is written, so an empty page path goes with an error.
    outcome.page = path;
    return outcome;
}

} // namespace vuveza::host
