"""Enhanced multi-frame files for the reference host's tests, and what pydicom reads in them.

  frame_values.py mr OUT                  the enhanced Philips MR python3-nibabel ships, unpacked
  frame_values.py ct CT_SMALL OUT [VARIANT]
                                          an Enhanced CT made from pydicom's CT_small.dcm, with
                                          2 frames; VARIANT: good (default), missing-frame-item
                                          (one Per-frame item only), empty-shared (an empty
                                          Shared item), frame-rescale (the rescale in the
                                          Per-frame items only: intercept -1024, then -2048)
  frame_values.py expect FILE FRAME       the values a viewer shows for FRAME, as JSON
"""
import gzip
import json
import shutil
import sys

import pydicom
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence

PHILIPS = "/usr/lib/python3/dist-packages/nibabel/nicom/tests/data/philips_mprage.dcm.gz"
ENHANCED_CT = "1.2.840.10008.5.1.4.1.1.2.1"


def unpack_mr(out):
    with gzip.open(PHILIPS, "rb") as packed, open(out, "wb") as unpacked:
        shutil.copyfileobj(packed, unpacked)


def item(**values):
    result = Dataset()
    for keyword, value in values.items():
        setattr(result, keyword, value)
    return result


def group(**sequences):
    """A functional group item: each keyword names a sequence with one item of values."""
    result = Dataset()
    for keyword, values in sequences.items():
        setattr(result, keyword, Sequence([item(**values)]))
    return result


def make_ct(ct_small, out, variant):
    ds = pydicom.dcmread(ct_small)
    ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID = ENHANCED_CT
    frame = ds.PixelData
    # The second frame differs from the first: the same values, mirrored left to right.
    columns, step = ds.Columns, ds.BitsAllocated // 8
    rows = [frame[r * columns * step:(r + 1) * columns * step] for r in range(ds.Rows)]
    mirrored = b"".join(
        b"".join(row[c * step:(c + 1) * step] for c in reversed(range(columns))) for row in rows)
    ds.NumberOfFrames = 2
    ds.PixelData = frame + mirrored
    # The slice thickness is per frame (below); the kV stays at the top level, where it wins over
    # the shared value.
    del ds.SliceThickness
    ds.KVP = "120"
    shared = group(CTXRayDetailsSequence={"KVP": "140"},
                   FrameVOILUTSequence={"WindowCenter": "0", "WindowWidth": "1000"})
    frames = [
        group(PixelMeasuresSequence={"SliceThickness": "5.0", "PixelSpacing": ["0.66", "0.66"]},
              FrameVOILUTSequence={"WindowCenter": "40", "WindowWidth": "400"}),
        group(PixelMeasuresSequence={"SliceThickness": "2.5", "PixelSpacing": ["0.66", "0.66"]},
              FrameVOILUTSequence={"WindowCenter": "49", "WindowWidth": "102"}),
    ]
    if variant == "missing-frame-item":
        frames = frames[:1]
    elif variant == "empty-shared":
        shared = Dataset()
    elif variant == "frame-rescale":
        del ds.RescaleSlope
        del ds.RescaleIntercept
        for values, intercept in zip(frames, ("-1024", "-2048")):
            values.PixelValueTransformationSequence = Sequence(
                [item(RescaleIntercept=intercept, RescaleSlope="1", RescaleType="HU")])
    elif variant != "good":
        sys.exit("unknown variant " + variant)
    ds.SharedFunctionalGroupsSequence = Sequence([shared])
    ds.PerFrameFunctionalGroupsSequence = Sequence(frames)
    ds.save_as(out, write_like_original=False)


def in_group(group_item, keyword):
    # Private sequences are not read: their contents belong to their private creator.
    for element in group_item:
        if element.tag.is_private:
            continue
        if element.VR == "SQ" and len(element.value) and keyword in element.value[0]:
            return element.value[0][keyword].value
    return None


def frame_value(ds, frame, keyword):
    """The file's own top-level value, else the frame's functional groups', else the shared."""
    if keyword in ds:
        return ds[keyword].value
    places = []
    if "PerFrameFunctionalGroupsSequence" in ds:
        places.append(ds.PerFrameFunctionalGroupsSequence[frame - 1])
    if "SharedFunctionalGroupsSequence" in ds:
        places.append(ds.SharedFunctionalGroupsSequence[0])
    for place in places:
        value = in_group(place, keyword)
        if value is not None:
            return value
    return None


def expect(path, frame):
    ds = pydicom.dcmread(path, stop_before_pixels=True)
    keywords = ["RepetitionTime", "EchoTime", "EffectiveEchoTime", "FlipAngle", "SliceThickness",
                "KVP", "WindowCenter", "WindowWidth"]
    values = {}
    for keyword in keywords:
        value = frame_value(ds, frame, keyword)
        if isinstance(value, pydicom.multival.MultiValue):
            value = value[0]
        if value is not None:
            values[keyword] = float(value)
    print(json.dumps(values))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "mr":
        unpack_mr(sys.argv[2])
    elif command == "ct":
        make_ct(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else "good")
    elif command == "expect":
        expect(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit(__doc__)
