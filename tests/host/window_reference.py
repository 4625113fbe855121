"""The picture a monochrome frame must give, from pydicom's reading of it and DICOM's formulas.

  window_reference.py OUTPUT_DIR FILE FRAME [FILE FRAME ...]

Writes each file's frame (from 1) as an 8-bit PGM of its grey levels, OUTPUT_DIR/<i>.pgm for
the i-th file from 0, and prints its window as one line of JSON, {"center": C, "width": W}. pydicom's pixel_array gives each sample's bits; the stored value is
its Bits Stored bits below its High Bit, with its sign (pydicom leaves the bits above in place);
the modality value is that times Rescale Slope plus Rescale Intercept; the window is the one
given, else the file's first one, else the span of the frame's values without Pixel Padding Value
(to Pixel Padding Range Limit): from the lowest to one above the highest where they span 1 or
more, as DICOM's LINEAR maps whole numbers, else their exact span. Then the VOI LUT Function
(LINEAR, LINEAR_EXACT, SIGMOID; LINEAR narrower than 1 as LINEAR_EXACT), grey levels rounded
down, and black for the highest values where Presentation LUT Shape says INVERSE or, without
one, the image is MONOCHROME1. Only the file's top-level elements are read. Pixel data pydicom
cannot decode here (JPEG extended, JPEG-LS) is made native by DCMTK's dcmdjpeg or dcmdjpls first.
"""
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
import pydicom


def stored_values(ds, frame):
    """The frame's stored values, as DICOM defines them from the samples' bits."""
    raw = ds.pixel_array
    if int(getattr(ds, "NumberOfFrames", 1) or 1) > 1:
        raw = raw[frame - 1]
    allocated, stored, high = ds.BitsAllocated, ds.BitsStored, ds.HighBit
    bits = raw.astype(np.int64) & ((1 << allocated) - 1)
    values = (bits >> (high + 1 - stored)) & ((1 << stored) - 1)
    if ds.PixelRepresentation == 1:
        values = np.where(values >= 1 << (stored - 1), values - (1 << stored), values)
    return values


def padding_mask(ds, values):
    if "PixelPaddingValue" not in ds:
        return np.zeros(values.shape, bool)
    signed = ds.PixelRepresentation == 1

    def as_stored(value):
        value = int(value) & 0xFFFF
        return value - 0x10000 if signed and value >= 0x8000 else value

    low = as_stored(ds.PixelPaddingValue)
    high = as_stored(ds.get("PixelPaddingRangeLimit", ds.PixelPaddingValue))
    return (values >= min(low, high)) & (values <= max(low, high))


def first(value):
    return float(value[0] if isinstance(value, pydicom.multival.MultiValue) else value)


def window_of(ds, values, modality, function):
    if "WindowCenter" in ds and "WindowWidth" in ds and first(ds.WindowWidth) > 0:
        return first(ds.WindowCenter), first(ds.WindowWidth)
    shown = modality[~padding_mask(ds, values)]
    if shown.size == 0:
        shown = modality
    lowest, highest = float(shown.min()), float(shown.max())
    if function == "LINEAR" and highest - lowest >= 1:
        return (lowest + highest + 1) / 2, highest - lowest + 1
    return (lowest + highest) / 2, highest - lowest


def levels(x, center, width, function):
    if function == "SIGMOID":
        return 255 / (1 + np.exp(-4 * (x - center) / width))
    if function == "LINEAR" and width >= 1:
        inside = (x - (center - 0.5)) * (255 / (width - 1)) + 127.5
        return np.where(x <= center - 0.5 - (width - 1) / 2, 0.0,
                        np.where(x > center - 0.5 + (width - 1) / 2, 255.0, inside))
    inside = (x - center) * (255 / width) + 127.5
    return np.where(x <= center - width / 2, 0.0, np.where(x > center + width / 2, 255.0, inside))


def read(path):
    """The file, its pixel data made native by DCMTK's decoders where pydicom has none here."""
    ds = pydicom.dcmread(path)
    try:
        ds.pixel_array
        return ds
    except (NotImplementedError, RuntimeError):
        pass
    with tempfile.TemporaryDirectory() as folder:
        native = os.path.join(folder, "native.dcm")
        for decoder in ("/usr/bin/dcmdjpeg", "/usr/bin/dcmdjpls"):
            if subprocess.run([decoder, path, native], capture_output=True).returncode == 0:
                ds = pydicom.dcmread(native)
                ds.pixel_array
                return ds
    sys.exit(path + ": neither pydicom nor DCMTK's decoders decode its pixel data")


def reference(path, frame, out):
    """Writes the frame's grey levels to out (PGM) and gives its window (center, width)."""
    ds = read(path)
    values = stored_values(ds, frame)
    slope = float(ds.get("RescaleSlope", 1) or 1)
    modality = values * slope + float(ds.get("RescaleIntercept", 0) or 0)
    function = str(ds.get("VOILUTFunction", "LINEAR")).strip() or "LINEAR"
    center, width = window_of(ds, values, modality, function)
    shown = levels(modality, center, width, function)
    shape = str(ds.get("PresentationLUTShape", "")).strip()
    inverse = shape == "INVERSE" if shape else ds.PhotometricInterpretation == "MONOCHROME1"
    grey = np.clip(np.floor(255 - shown if inverse else shown), 0, 255).astype(np.uint8)
    with open(out, "wb") as pgm:
        pgm.write(b"P5\n%d %d\n255\n" % (grey.shape[1], grey.shape[0]) + grey.tobytes())
    return center, width


def main():
    folder, files = sys.argv[1], sys.argv[2:]
    for i in range(0, len(files), 2):
        center, width = reference(files[i], int(files[i + 1]),
                                  os.path.join(folder, "%d.pgm" % (i // 2)))
        print(json.dumps({"center": center, "width": width}))


if __name__ == "__main__":
    main()
