/*
 * Names the writer of a format; whatever is not Jpeg counts as PNG.
 */
#include "host/output/ImageWriter.h"

namespace vuveza::host {

const char* WriterName(ImageFormat format) {
    return format == ImageFormat::Jpeg ? "the JPEG writer" : "the PNG writer";
}

} // namespace vuveza::host
