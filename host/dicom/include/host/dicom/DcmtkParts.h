// The parts of DCMTK that only some frames need, made ready at the first frame that needs them:
// its colour images (dcmimage) and its JPEG decoders. On Linux each is a small plugin of ours,
// opened from beside the tool's own libraries then: linked into the tool, they and what they
// load (libtiff, libpng, libwebp and their kin; the IJG libraries)
// would cost every start several milliseconds that a monochrome uncompressed image never uses.
// The Windows tool has them linked in.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <string>

namespace vuveza::host {

enum class DcmtkPart {
    Colour, // DicomImage for every photometric interpretation but MONOCHROME1 and MONOCHROME2
    Codecs, // the decoders of the syntaxes DecodedByDcmtkCodecs names
};

// Makes part ready in this process: the first call loads it, later ones cost nothing. False,
// and in *reason what could not be loaded and why, when it cannot be; the process goes on
// without it (a file that needs it cannot be drawn).
bool RequireDcmtkPart(DcmtkPart part, std::string* reason);

// Whether the pixel data of syntax needs DcmtkPart::Codecs (JPEG).
bool DecodedByDcmtkCodecs(E_TransferSyntax syntax);

// Whether DicomImage needs DcmtkPart::Colour for a frame of this photometric interpretation
// (as the data set gives it).
bool DrawnByDcmtkColour(const std::string& photometric);

// What loading DcmtkPart::Codecs does: DCMTK's JPEG decoders registered, and given back at
// exit before DCMTK's own lists go.
void RegisterDcmtkCodecs();

} // namespace vuveza::host
