"""The files the clinical notes are tried on, made with pydicom (and Debian's encoders), with what
the shipped configuration must show for each, from pydicom's reading of the same file.

  clinical_files.py OUTPUT_DIR

Writes OUTPUT_DIR/*.dcm and OUTPUT_DIR/expected.json: a list of cases, each
  {"name", "file" (absolute), "frame",
   "lines": {corner: [texts some note of that corner must hold]},
   "window": [center, width] the WC and WW notes must read (pydicom's, window_reference.py), or
             null for a colour image, which has none,
   "picture": the PGM of a monochrome frame's grey levels (window_reference.py), or null}.
Real files of pydicom and Debian packages that show the same join the made ones.
"""
import copy
import json
import os
import subprocess
import sys
import tempfile
import warnings

import numpy as np
import pydicom
from PIL import Image
from pydicom.dataelem import DataElement
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import encapsulate
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_reference  # noqa: E402

PYDICOM = "/usr/lib/python3/dist-packages/pydicom/data/test_files/"
OCTAVE = "/usr/share/octave/packages/dicom-0.5.1/imdata/"
SECONDARY_CAPTURE = "1.2.840.10008.5.1.4.1.1.7"
JPEG_BASELINE = "1.2.840.10008.1.2.4.50"
JPEG_2000 = "1.2.840.10008.1.2.4.91"
# The method of each lossy transfer syntax here, and its name in the shipped configuration's
# [Lossy Method] ValueMap.
METHOD = {JPEG_BASELINE: "ISO_10918_1", "1.2.840.10008.1.2.4.51": "ISO_10918_1",
          "1.2.840.10008.1.2.4.81": "ISO_14495_1", JPEG_2000: "ISO_15444_1"}
SHOWN = {"ISO_10918_1": "JPEG", "ISO_14495_1": "JPEG-LS", "ISO_15444_1": "JPEG 2000"}
# A name typed in Latin-1 under a declared UTF-8, which it is not.
LATIN1_NAME = b"M\xfcller^J\xfcrgen"


def image(modality, pixels, photometric="MONOCHROME2", signed=False, frames=1, **attributes):
    """An image of pixels (rows x columns, frames x rows x columns or rows x columns x RGB)."""
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta.MediaStorageSOPClassUID = SECONDARY_CAPTURE
    ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    ds.SOPClassUID, ds.SOPInstanceUID = SECONDARY_CAPTURE, ds.file_meta.MediaStorageSOPInstanceUID
    ds.Modality, ds.PatientName, ds.PatientID = modality, "Clinical^Notes", "CN1"
    ds.SeriesNumber, ds.InstanceNumber = "1", "1"
    ds.Rows, ds.Columns = pixels.shape[-2], pixels.shape[-1]
    ds.SamplesPerPixel = 3 if photometric == "RGB" else 1
    if ds.SamplesPerPixel == 3:
        ds.PlanarConfiguration = 0
        ds.Rows, ds.Columns = pixels.shape[0], pixels.shape[1]
    ds.PhotometricInterpretation = photometric
    bits = pixels.dtype.itemsize * 8
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = bits, bits, bits - 1
    ds.PixelRepresentation = 1 if signed else 0
    if frames > 1:
        ds.NumberOfFrames = str(frames)
    for keyword, value in attributes.items():
        setattr(ds, keyword, value)
    ds.PixelData = pixels.tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    return ds


def ramp(dtype, top, frame=0):
    """128 x 128 rows of rising values with a bright square, different for each frame."""
    y, x = np.mgrid[0:128, 0:128]
    values = (x * 47 + y * 13 + frame * 997) % 1000 * top // 1000
    values[40:72, 48 + frame % 8:80 + frame % 8] = top
    return values.astype(dtype)


def compressed(ds, syntax, codestream):
    ds = copy.deepcopy(ds)
    ds.file_meta.TransferSyntaxUID = syntax
    ds.PixelData = encapsulate([codestream])
    ds["PixelData"].is_undefined_length = True
    ds["PixelData"].VR = "OB"
    return ds


def jpeg(ds):
    out = tempfile.SpooledTemporaryFile()
    Image.fromarray(ds.pixel_array).save(out, "JPEG", quality=85)
    out.seek(0)
    return compressed(ds, JPEG_BASELINE, out.read())


def jpeg_ls_near_lossless(ds, folder):
    """dcmcjpls with a NEAR of 2; it marks the file lossy, which is taken away again."""
    native, coded = os.path.join(folder, "jls-in.dcm"), os.path.join(folder, "jls-out.dcm")
    ds.save_as(native, write_like_original=False)
    subprocess.run(["/usr/bin/dcmcjpls", "+en", "+md", "2", native, coded], check=True)
    ds = pydicom.dcmread(coded)
    for keyword in ("LossyImageCompression", "LossyImageCompressionRatio",
                    "LossyImageCompressionMethod", "DerivationDescription"):
        if keyword in ds:
            delattr(ds, keyword)
    return ds


def jpeg_2000_irreversible(ds, folder):
    pgm, j2k = os.path.join(folder, "j2k.pgm"), os.path.join(folder, "j2k.j2k")
    Image.fromarray(ds.pixel_array).save(pgm)
    subprocess.run(["/usr/bin/opj_compress", "-i", pgm, "-o", j2k, "-I", "-r", "8"], check=True,
                   stdout=subprocess.DEVNULL)
    with open(j2k, "rb") as codestream:
        return compressed(ds, JPEG_2000, codestream.read())


def made(folder):
    """The files of the clinical notes: name -> (data set, frame, lines, expected window)."""
    grey8 = ramp(np.uint8, 255)
    ct = pydicom.dcmread(PYDICOM + "CT_small.dcm")

    pet = image("PT", ramp(np.uint16, 65000), RescaleSlope="5.9e-08", RescaleIntercept="0",
                WindowCenter="0.1077", WindowWidth="0.2147", Units="GML")
    pet_auto = copy.deepcopy(pet)
    del pet_auto.WindowCenter, pet_auto.WindowWidth
    rt = image("RTIMAGE", ramp(np.uint16, 65000), "MONOCHROME1", RescaleSlope="5.6e-06",
               RescaleIntercept="0", RTImageLabel="PA 0")

    padded = copy.deepcopy(ct)
    values = padded.pixel_array.copy()
    values[:, :10] = values[:, -10:] = -2000  # Pixel Padding Value, as CT_small declares
    padded.PixelData = values.tobytes()

    colour = image("OT", np.dstack([grey8, grey8[::-1], grey8.T]), "RGB", WindowCenter="128",
                   WindowWidth="256")
    baseline = jpeg(image("OT", grey8))
    marked = copy.deepcopy(baseline)
    marked.LossyImageCompression, marked.LossyImageCompressionMethod = "01", "ISO_10918_1"

    frames = image("OT", np.stack([ramp(np.uint16, 4000, f) for f in range(19)]), frames=19)
    gauss = image("MR", ramp(np.uint16, 4000), MagneticFieldStrength="15000", FlipAngle="90")
    latin1 = image("OT", grey8, SpecificCharacterSet="ISO_IR 192")
    latin1["PatientName"] = DataElement(0x00100010, "PN", LATIN1_NAME)
    lower = copy.deepcopy(ct)
    lower.Modality = "ct"

    def lossy(ds):
        # Not marked by the file, so marked by the host with its transfer syntax's method.
        assert "LossyImageCompression" not in ds
        return {"TRC": ["LOSSY " + SHOWN[METHOD[ds.file_meta.TransferSyntaxUID]]]}

    jpeg_ls = jpeg_ls_near_lossless(image("OT", grey8), folder)
    j2k = jpeg_2000_irreversible(image("OT", grey8), folder)
    field = float(gauss.MagneticFieldStrength) / 10000
    return {
        "pet": (pet, 1, {}, True),
        "pet-auto": (pet_auto, 1, {}, True),
        "rt": (rt, 1, {}, True),
        "ct-padding": (padded, 1, {}, True),
        "colour": (colour, 1, {}, False),
        "jpeg-baseline": (baseline, 1, lossy(baseline), True),
        "jpeg-marked-without-ratio": (marked, 1, {
            "TRC": ["LOSSY " + SHOWN[marked.LossyImageCompressionMethod]]}, True),
        "jpeg-ls-near-lossless": (jpeg_ls, 1, lossy(jpeg_ls), True),
        "jpeg-2000-irreversible": (j2k, 1, lossy(j2k), True),
        "frames-1": (frames, 1, {"BLC": ["Fr 1/%s" % frames.NumberOfFrames]}, True),
        "frames-10": (frames, 10, {"BLC": ["Fr 10/%s" % frames.NumberOfFrames]}, True),
        "mr-gauss": (gauss, 1, {"BRC": ["FA: %d\u00b0  %.1f T" % (float(gauss.FlipAngle),
                                                                    field)]}, True),
        "utf8-latin1": (latin1, 1, {
            "TLC": [LATIN1_NAME.decode("latin_1").replace("^", " ")]}, True),
        "modality-lower-case": (lower, 1, {"BRC": ["%d kV  %d mAs" % (
            float(lower.KVP), float(lower.Exposure))]}, True),
    }


def real():
    """Real files that show the same: name -> (path, frame, lines, expected window)."""
    cases = {}

    def add(name, path, frame, lines, monochrome=True):
        if os.path.exists(path):
            cases[name] = (path, frame, lines, monochrome)

    for name in ("SC_jpeg_no_color_transform.dcm", "JPGExtended.dcm", "693_J2KI.dcm"):
        ds = pydicom.dcmread(PYDICOM + name, stop_before_pixels=True)
        method = ds.get("LossyImageCompressionMethod", METHOD[ds.file_meta.TransferSyntaxUID])
        mark = "LOSSY " + SHOWN[method]
        if "LossyImageCompressionRatio" in ds:
            mark += " %.1f:1" % float(ds.LossyImageCompressionRatio)
        add(name, PYDICOM + name, 1, {"TRC": [mark]},
            ds.PhotometricInterpretation in ("MONOCHROME1", "MONOCHROME2"))
    rtdose = pydicom.dcmread(PYDICOM + "rtdose.dcm", stop_before_pixels=True)
    for frame in (1, 10):
        add("rtdose.dcm-%d" % frame, PYDICOM + "rtdose.dcm", frame,
            {"BLC": ["Fr %d/%s" % (frame, rtdose.NumberOfFrames)]})
    echo = OCTAVE + "US-PAL-8-10x-echo.dcm"
    if os.path.exists(echo):
        frames = pydicom.dcmread(echo, stop_before_pixels=True).NumberOfFrames
        add("US-PAL-8-10x-echo.dcm", echo, 3, {"BLC": ["Fr 3/%s" % frames]}, False)
    mr = PYDICOM + "dicomdirtests/98892003/MR2/4950"
    tesla = float(pydicom.dcmread(mr, stop_before_pixels=True).MagneticFieldStrength)
    add("MR-4950", mr, 1, {"BRC": ["%.1f T" % tesla]})
    add("CT_small.dcm", PYDICOM + "CT_small.dcm", 1, {})
    return cases


def main():
    warnings.simplefilter("ignore")  # pydicom's warnings on the faults the files are made with
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    cases = []
    with tempfile.TemporaryDirectory() as scratch:
        for name, (ds, frame, lines, monochrome) in made(scratch).items():
            path = os.path.join(folder, name + ".dcm")
            ds.save_as(path, write_like_original=False)
            cases.append((name, path, frame, lines, monochrome))
    cases += [(name, *case) for name, case in real().items()]
    expected = []
    for name, path, frame, lines, monochrome in cases:
        # A monochrome frame's window and picture are pydicom's; a colour one has no window.
        picture = os.path.join(folder, name + ".pgm") if monochrome else None
        window = list(window_reference.reference(path, frame, picture)) if monochrome else None
        expected.append({"name": name, "file": path, "frame": frame, "lines": lines,
                         "window": window, "picture": picture})
    with open(os.path.join(folder, "expected.json"), "w", encoding="utf-8") as out:
        json.dump(expected, out, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
