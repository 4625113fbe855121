// A batch's gallery: DIR/index.html (GalleryPage.h) made from the batch's report, and
// DIR/thumbnails/, one small JPEG for every image the report names (its N in the batch's order
// as its name, so nothing from outside becomes a path). The images stay where the batch wrote
// them; the page links them, relative to DIR. A relative image name in the report is read from
// the current folder, as the batch that wrote the report named it.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace vuveza::host {

struct GallerySettings {
    std::string folder; // DIR
    std::string source; // what the report is called, for the page's title
    int jobs = 0;       // thumbnails made at once; 0: one a processor
};

struct GalleryOutcome {
    std::string page; // DIR/index.html; empty when it was not written, and error says why
    std::string error;
    std::size_t files = 0, thumbnails = 0;
    // One line each for what the page shows as a problem: report lines that are no report line,
    // images that have no thumbnail.
    std::vector<std::string> problems;
};

// Makes DIR and DIR/thumbnails/; the reason when it cannot. MakeGallery makes them too: a batch
// asks first, so that it stops before drawing when the page could not be written.
std::string MakeGalleryFolder(const std::string& folder);

GalleryOutcome MakeGallery(std::istream& report, const GallerySettings& settings);

} // namespace vuveza::host
