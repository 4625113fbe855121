// The gallery's page, index.html: the summary and the filters written as markup, every entry in
// a JSON block the page's one script makes its cards of. It needs nothing from outside: no
// server, no script, style or font of anyone else's, and it opens from file://. Its
// Content-Security-Policy lets it run its own script and style alone (by their hashes) and show
// images of its own folder alone.
#pragma once

#include "host/gallery/ReportEntries.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vuveza::host {

// An entry with what the gallery found of its image.
struct GalleryItem {
    const GalleryEntry* entry = nullptr;
    std::string thumbnail; // its link from the page; empty when there is none
    int thumbnailWidth = 0, thumbnailHeight = 0;
    std::string image;        // the link to the full image; empty when there is none
    std::string imageProblem; // why the image the report names has no thumbnail
};

struct PageContent {
    std::string source; // what the page was made from (the report), for its title
    std::vector<GalleryItem> items;
    std::vector<std::size_t> unreadLines; // the report's lines that are no report line
};

std::string GalleryPage(const PageContent& content);

} // namespace vuveza::host
