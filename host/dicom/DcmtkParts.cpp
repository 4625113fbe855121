#include "host/dicom/DcmtkParts.h"

namespace vuveza::host {

// The syntaxes DCMTK's JPEG decoders take: baseline, extended, spectral selection, progressive,
// lossless and its first-order prediction. A test holds this list to what the loaded decoders
// decode.
bool DecodedByDcmtkCodecs(E_TransferSyntax syntax) {
    switch (syntax) {
    case EXS_JPEGProcess1:
    case EXS_JPEGProcess2_4:
    case EXS_JPEGProcess6_8:
    case EXS_JPEGProcess10_12:
    case EXS_JPEGProcess14:
    case EXS_JPEGProcess14SV1:
        return true;
    default:
        return false;
    }
}

// DCMTK's own image library (dcmimgle) draws the two monochrome interpretations alone; for
// anything else, a missing or misspelt value included, DicomImage asks the colour library.
bool DrawnByDcmtkColour(const std::string& photometric) {
    return photometric != "MONOCHROME1" && photometric != "MONOCHROME2";
}

} // namespace vuveza::host
