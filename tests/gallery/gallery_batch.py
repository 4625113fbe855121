"""The batch the gallery's browser tests look at: real files of other packages (good, colour,
multi-frame, Chinese, Japanese, Arabic and Hebrew names, files with no image, a text file) and a
few made from pydicom's CT_small.dcm for what no package ships: values that hold markup and
script, a file named like markup, a strip whose view is too low for its notes (hidden), an empty
file and a missing one.
"""
import copy
import os

import numpy
import pydicom

PYDICOM = os.path.dirname(pydicom.__file__) + "/data"
OCTAVE = "/usr/share/octave/packages/dicom-0.5.1/imdata"
NIBABEL = "/usr/lib/python3/dist-packages/nibabel/nicom/tests/data"
HEUDICONV = "/usr/lib/python3/dist-packages/heudiconv/tests/data"

REAL_FILES = [
    PYDICOM + "/test_files/CT_small.dcm",
    NIBABEL + "/0.dcm",                                 # Siemens MR
    OCTAVE + "/US-PAL-8-10x-echo.dcm",                  # palette colour, 10 frames
    PYDICOM + "/test_files/SC_rgb_rle_2frame.dcm",      # RGB, 2 frames, RLE
    OCTAVE + "/CT-MONO2-16-ankle.dcm",
    HEUDICONV + "/phantom.dcm",
    PYDICOM + "/charset_files/chrH31.dcm",              # Japanese (ISO 2022 IR 87)
    PYDICOM + "/charset_files/chrX2.dcm",               # Chinese (GB18030)
    PYDICOM + "/charset_files/chrArab.dcm",             # Arabic, right to left
    PYDICOM + "/charset_files/chrHbrw.dcm",             # Hebrew, right to left
    PYDICOM + "/charset_files/chrKoreanMulti.dcm",      # Korean, and no image: fails
    PYDICOM + "/test_files/README.txt",                 # not DICOM: fails
]

# Values a hostile or careless archive holds: markup, script and attribute breakers.
SCRIPT_DESCRIPTION = "<script>window.vuvezaRan = 'description'</script>"
MARKUP_VALUES = {
    "StudyDescription": SCRIPT_DESCRIPTION,
    "SeriesDescription": "<img src=x onerror=\"window.vuvezaRan='image'\">",
    "InstitutionName": "\"'><svg onload=window.vuvezaRan=1>&amp;",
    # An end tag as the HTML parser knows it in a script element, and the comment opening that
    # changes how the element ends.
    "PatientID": "</SCRIPT ><!--<script>",
}
MARKUP_NAME = "x\"><img src=x onerror=window.vuvezaRan=1>.dcm"


def _ct_small():
    return pydicom.dcmread(PYDICOM + "/test_files/CT_small.dcm")


def make_batch(folder):
    """Writes the made files into folder; returns every input of the batch, in its order."""
    os.makedirs(folder, exist_ok=True)
    made = []

    markup = _ct_small()
    for keyword, value in MARKUP_VALUES.items():
        setattr(markup, keyword, value)
    markup.SpecificCharacterSet = "ISO_IR 192"
    made.append(os.path.join(folder, "markup.dcm"))
    markup.save_as(made[-1])

    named = copy.deepcopy(markup)
    made.append(os.path.join(folder, MARKUP_NAME))
    named.save_as(made[-1])

    # 8 rows of 2048: enlarged until its shorter side is 512, its view is cut to the largest of
    # its shape, 16384 x 64, too low for the notes at any font.
    strip = _ct_small()
    strip.Rows, strip.Columns = 8, 2048
    strip.PixelData = (numpy.arange(8 * 2048, dtype=numpy.int16) % 2048).tobytes()
    made.append(os.path.join(folder, "strip.dcm"))
    strip.save_as(made[-1])

    made.append(os.path.join(folder, "empty.dcm"))
    open(made[-1], "wb").close()

    missing = os.path.join(folder, "missing.dcm")
    return REAL_FILES[:6] + made[:2] + REAL_FILES[6:] + made[2:] + [missing]
