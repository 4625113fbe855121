"""What pydicom decodes of one frame, for the host's decoding tests.

  pixel_array.py FILE FRAME OUT                 frame FRAME (from 1) of FILE's pixel_array,
                                                written to OUT as its samples interleaved,
                                                little-endian, as pydicom holds them
  pixel_array.py FILE FRAME OUT CENTER WIDTH    the frame's modality values (rescaled) through
                                                DICOM's linear window as 8-bit grey; NaN is 0
"""
import sys

import numpy
import pydicom
from pydicom.pixel_data_handlers.util import apply_modality_lut


def frame_of(ds, frame):
    array = ds.pixel_array
    frames = int(getattr(ds, "NumberOfFrames", 1) or 1)
    if frames > 1:
        array = array[frame - 1]
    return array


def windowed(values, center, width):
    """PS3.3 C.11.2.1.2.1, the linear function, to 0..255, truncated as DCMTK's 8-bit output is."""
    with numpy.errstate(invalid="ignore", divide="ignore"):
        shown = ((values - (center - 0.5)) / (width - 1) + 0.5) * 255
        shown = numpy.where(values <= center - 0.5 - (width - 1) / 2, 0, shown)
        shown = numpy.where(values > center - 0.5 + (width - 1) / 2, 255, shown)
    shown = numpy.nan_to_num(shown, nan=0.0)
    return numpy.clip(numpy.floor(shown), 0, 255).astype(numpy.uint8)


def main(arguments):
    path, frame, out = arguments[0], int(arguments[1]), arguments[2]
    ds = pydicom.dcmread(path)
    array = frame_of(ds, frame)
    if len(arguments) == 5:
        values = apply_modality_lut(array, ds).astype(numpy.float64)
        result = windowed(values, float(arguments[3]), float(arguments[4]))
    else:
        result = numpy.ascontiguousarray(array, dtype=array.dtype.newbyteorder("<"))
    with open(out, "wb") as written:
        written.write(result.tobytes())


if __name__ == "__main__":
    if len(sys.argv) not in (4, 6):
        sys.exit(__doc__)
    main(sys.argv[1:])
