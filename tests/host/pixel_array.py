"""What pydicom decodes of one frame, for the host's decoding tests.

  pixel_array.py FILE FRAME OUT   frame FRAME (from 1) of FILE's pixel_array, written to OUT as
                                  its samples interleaved, little-endian, at the file's Bits
                                  Allocated
"""
import sys

import numpy
import pydicom


def main(path, frame, out):
    ds = pydicom.dcmread(path)
    array = ds.pixel_array
    frames = int(getattr(ds, "NumberOfFrames", 1) or 1)
    if frames > 1:
        array = array[frame - 1]
    if ds.SamplesPerPixel == 3 and getattr(ds, "PlanarConfiguration", 0) == 1 and \
            array.shape[0] == 3:
        array = numpy.moveaxis(array, 0, -1)
    with open(out, "wb") as written:
        written.write(numpy.ascontiguousarray(array, dtype=array.dtype.newbyteorder("<")).tobytes())


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3])
