/*
 * Reports the limit as unsupported here; constructing or destroying one does nothing.
 */
#include "FileSizeLimit.h"

namespace vuveza::test {

bool FileSizeLimit::Supported() {
    return false;
}

FileSizeLimit::FileSizeLimit(std::uint64_t) {}

FileSizeLimit::~FileSizeLimit() = default;

} // namespace vuveza::test
