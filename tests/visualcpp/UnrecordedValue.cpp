// A value class of a module built without type information (Visual C++'s /GR-): no record
// precedes its table, so the component can tell nothing of its class and must show nothing.
#include "HostValues.h"

namespace {

class UnrecordedCharacters final : public ORN_dicom::TanCharArray {};

} // namespace

ORN_dicom::TanValueBasis* MakeUnrecordedCharacters(const char* text) {
    auto* value = new UnrecordedCharacters;
    FillBuffer(*value, text, strlen(text));
    return value;
}
