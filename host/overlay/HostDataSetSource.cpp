/*
 * Build ignores its arguments and returns an object with no data set behind it, so Get always
 * yields null.
 */
#include "HostDataSetSource.h"

namespace vuveza::overlay {

struct HostDataSetSource::State {};

std::unique_ptr<HostDataSetSource> HostDataSetSource::Build(const DicomInput&, std::string*) {
    return std::unique_ptr<HostDataSetSource>(new HostDataSetSource());
}

HostDataSetSource::~HostDataSetSource() = default;

void* HostDataSetSource::Get() const {
    return nullptr;
}

} // namespace vuveza::overlay
