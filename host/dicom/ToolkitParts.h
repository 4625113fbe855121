// The parts of DCMTK that only some frames need, made ready at the first frame that needs them:
// its colour images (dcmimage) and its JPEG and JPEG-LS decoders. On Linux each is a small
// plugin of ours, opened from beside the tool's own libraries then: linked into the tool, they
// and what they load (libtiff, libpng, libwebp and their kin; the IJG and CharLS libraries)
// would cost every start several milliseconds that a monochrome uncompressed image never uses.
// The Windows tool has them linked in.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <string>

namespace vuveza::overlay {

enum class ToolkitPart {
    Colour, // DicomImage for every photometric interpretation but MONOCHROME1 and MONOCHROME2
    Codecs, // the decoders of the syntaxes DecodedByToolkitCodecs names
};

// Makes part ready in this process: the first call loads it, later ones cost nothing. False,
// and in *reason what could not be loaded and why, when it cannot be; the process goes on
// without it (a file that needs it cannot be drawn).
bool RequireToolkitPart(ToolkitPart part, std::string* reason);

// Whether the pixel data of syntax needs ToolkitPart::Codecs (JPEG, JPEG-LS).
bool DecodedByToolkitCodecs(E_TransferSyntax syntax);

// Whether DicomImage needs ToolkitPart::Colour for a frame of this photometric interpretation
// (as the data set gives it).
bool DrawnByToolkitColour(const std::string& photometric);

// What loading ToolkitPart::Codecs does: DCMTK's JPEG and JPEG-LS decoders registered, and
// given back at exit before DCMTK's own lists go.
void RegisterToolkitCodecs();

} // namespace vuveza::overlay
