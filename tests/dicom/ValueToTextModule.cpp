// The other side of the cross-module test: ValueToText compiled into a separate module.
#include "ValueToTextModule.h"

#include <cstring>
#include <typeinfo>

#include "dicom/ValueToText.h"

// Runs ValueToText on a slot from the calling module and hands the text over as plain bytes, so no
// std::string crosses the module boundary.
int ValueToTextInModule(const ORN_dicom::TanDicomValueSlot* slot, char* out, int size) {
    const std::string text = vuveza::dicom::ValueToText(slot);
    if (out != nullptr && size > 0) {
        // One byte is kept for the NUL: with size 4, a text of 10 characters copies 3 and the
        // function still returns 10.
        const std::size_t copied = text.size() < static_cast<std::size_t>(size - 1)
                                       ? text.size()
                                       : static_cast<std::size_t>(size - 1);
        std::memcpy(out, text.data(), copied);
        out[copied] = '\0';
    }
    return static_cast<int>(text.size());
}

const void* CharArrayTypeInModule() {
    return &typeid(ORN_dicom::TanCharArray);
}
