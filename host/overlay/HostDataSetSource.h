// The host data set of one input, built from the DICOM file DCMTK has read, and kept alive for
// the Initialize call that reads it.
#pragma once

#include "DicomInput.h"

#include <memory>
#include <string>

namespace vuveza::overlay {

class HostDataSetSource {
public:
    // Null and a reason when the file's data set cannot be turned into a host data set.
    static std::unique_ptr<HostDataSetSource> Build(const DicomInput& input, std::string* reason);
    ~HostDataSetSource();

    // What Initialize takes.
    void* Get() const;

private:
    HostDataSetSource() = default;
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vuveza::overlay
