// The gallery page's style and script (page/gallery.css, page/gallery.js, built into the tool
// by page/embed_page.cmake), and the hashes its Content-Security-Policy allows them by: the
// page runs no other script and takes no other style.
#pragma once

namespace vuveza::host {

extern const char kGalleryStyle[];
extern const char kGalleryStyleHash[]; // "sha256-..." of kGalleryStyle
extern const char kGalleryScript[];
extern const char kGalleryScriptHash[];

} // namespace vuveza::host
