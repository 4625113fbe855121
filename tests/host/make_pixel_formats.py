"""Files of the pixel formats the reference host decodes itself, made with pydicom for its decoding
tests. Each is small, with values that show where a decoder goes wrong (ramps, edges, NaN).

  make_pixel_formats.py OUT    writes OUT/NAME.dcm for every NAME below, and OUT/NAME-native.dcm
                               beside those pydicom cannot read the pixels of: the same frames
                               uncompressed, whole, or with a transfer syntax (and
                               OUT/bits-one-bytes.dcm, the one-bit frames a byte a pixel)
"""
import os
import struct
import subprocess
import sys
import zlib

import numpy
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom._uid_dict import UID_dictionary
from pydicom.encaps import encapsulate
from pydicom.encoders.native import _encode_segment
from pydicom.pixel_data_handlers.numpy_handler import pack_bits
from pydicom.uid import (ExplicitVRBigEndian, ExplicitVRLittleEndian, JPEGLSLossless,
                         JPEGLSNearLossless, RLELossless, generate_uid)

import charls_codec

PARAMETRIC_MAP = "1.2.840.10008.5.1.4.1.1.30"
SEGMENTATION = "1.2.840.10008.5.1.4.1.1.66.4"
DEFLATED_IMAGE_FRAMES = "1.2.840.10008.1.2.8.1"
JPEG_XL_LOSSLESS = "1.2.840.10008.1.2.4.110"
JPEG_XL = "1.2.840.10008.1.2.4.112"
# pydicom 2.3 predates these syntaxes; it writes them once it knows them as transfer syntaxes.
for uid, name in ((DEFLATED_IMAGE_FRAMES, "Deflated Image Frame Compression"),
                  (JPEG_XL_LOSSLESS, "JPEG XL Lossless"), (JPEG_XL, "JPEG XL")):
    UID_dictionary.setdefault(uid, (name, "Transfer Syntax", "", "", name.replace(" ", "")))


def base(rows, columns, frames=1):
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta.MediaStorageSOPClassUID = PARAMETRIC_MAP
    ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    ds.SOPClassUID = PARAMETRIC_MAP
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.preamble = b"\0" * 128 # written as it is, also where the file is written like an original
    ds.Modality, ds.PatientName = "OT", "Pixel^Formats"
    ds.Rows, ds.Columns, ds.SamplesPerPixel = rows, columns, 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    if frames > 1:
        ds.NumberOfFrames = frames
    return ds


def ramp(rows, columns, frames, low, high):
    """Values from low to high across, a sharp edge every seventh column, each frame its own."""
    y, x = numpy.mgrid[0:rows, 0:columns]
    frame = low + (high - low) * (x * 3 + y) / (3 * columns + rows)
    frame = numpy.where(x % 7 == 0, high - (frame - low), frame)
    return numpy.stack([frame * (1 + 0.25 * f) for f in range(frames)])


def float_pixels(name, out, kind, frames, window=None, specials=False):
    rows, columns = 37, 53
    values = ramp(rows, columns, frames, -1000.5, 3000.25).astype(kind)
    if specials:
        values[:, 0, 0:3] = [numpy.nan, numpy.inf, -numpy.inf]
    ds = base(rows, columns, frames)
    ds.BitsAllocated = 32 if kind == numpy.float32 else 64
    if window:
        ds.WindowCenter, ds.WindowWidth = window
    if kind == numpy.float32:
        ds.FloatPixelData = values.tobytes()
    else:
        ds.DoubleFloatPixelData = values.tobytes()
    ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=False)


def integer_pixels(name, out, bits, signed, rle=False):
    """Grey integers over the whole range of `bits` stored, rescaled as a CT is."""
    rows, columns = 41, 47
    top = 2 ** (bits - 1) if signed else 2 ** bits
    values = ramp(rows, columns, 1, -top + 1 if signed else 0, top - 1)[0]
    kind = {(32, True): numpy.int32, (32, False): numpy.uint32, (16, True): numpy.int16,
            (16, False): numpy.uint16}[(bits, signed)]
    ds = base(rows, columns)
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = bits, bits, bits - 1
    ds.PixelRepresentation = 1 if signed else 0
    ds.RescaleSlope, ds.RescaleIntercept = "0.5", "-1024"
    ds.PixelData = values.astype(kind).tobytes()
    if rle:
        ds.save_as(os.path.join(out, name + "-native.dcm"), write_like_original=False)
        ds.compress(RLELossless)
    ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=False)


def deflated_frames(name, out, frames):
    """Deflated Image Frame Compression, which pydicom does not decode: beside it NAME-native.dcm,
    the same frames uncompressed, for pydicom to read."""
    rows, columns = 43, 51
    values = ramp(rows, columns, frames, -2000, 2000).astype(numpy.int16)
    ds = base(rows, columns, frames)
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 16, 15, 1
    ds.RescaleSlope, ds.RescaleIntercept = "1", "0"
    ds.PixelData = values.tobytes()
    ds.save_as(os.path.join(out, name + "-native.dcm"), write_like_original=False)
    packed = []
    for frame in values:
        compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed.append(compressor.compress(frame.tobytes()) + compressor.flush())
    ds.PixelData = encapsulate(packed)
    ds["PixelData"].is_undefined_length = True
    ds["PixelData"].VR = "OB"
    ds.file_meta.TransferSyntaxUID = DEFLATED_IMAGE_FRAMES
    ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=True)


def jpeg_xl(name, out, distance):
    """JPEG XL made by cjxl from a 12-bit grey ramp (distance 0: lossless); its twin holds what
    djxl, libjxl's own decoder, makes of the codestream."""
    rows, columns = 45, 49
    values = ramp(rows, columns, 1, 0, 4095)[0].astype(numpy.uint16)
    pgm = os.path.join(out, name + ".pgm")
    with open(pgm, "wb") as written:
        written.write(b"P5\n%d %d\n4095\n" % (columns, rows) + values.astype(">u2").tobytes())
    codestream = os.path.join(out, name + ".jxl")
    back = os.path.join(out, name + "-back.pgm")
    subprocess.run(["/usr/bin/cjxl", pgm, codestream, "-d", str(distance), "--quiet"], check=True,
                   stderr=subprocess.DEVNULL)
    subprocess.run(["/usr/bin/djxl", codestream, back, "--quiet"], check=True)
    with open(back, "rb") as read:
        head = read.read().split(b"\n", 3)
    scale = 4095 / int(head[2])
    decoded = numpy.frombuffer(head[3], dtype=">u2").reshape(rows, columns)
    ds = base(rows, columns)
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    ds.PixelData = numpy.rint(decoded * scale).astype("<u2").tobytes()
    ds.save_as(os.path.join(out, name + "-native.dcm"), write_like_original=False)
    with open(codestream, "rb") as read:
        ds.PixelData = encapsulate([read.read()])
    ds["PixelData"].is_undefined_length = True
    ds["PixelData"].VR = "OB"
    ds.file_meta.TransferSyntaxUID = JPEG_XL_LOSSLESS if distance == 0 else JPEG_XL
    ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=True)


def encapsulated(ds, fragments, syntax):
    ds.PixelData = encapsulate(fragments)
    ds["PixelData"].is_undefined_length = True
    ds["PixelData"].VR = "OB"
    ds.file_meta.TransferSyntaxUID = syntax


def jpeg_ls(name, out, allocated, stored, frames=1, signed=False, near=0, colour=None):
    """JPEG-LS made by CharLS; its twin holds what CharLS's own decoder makes of each codestream.
    colour: None (grey) or the interleave mode of three samples ("none", "line", "sample")."""
    rows, columns = 39, 45
    top = 2 ** stored
    values = numpy.clip(ramp(rows, columns, frames, 0, top - 1), 0, top - 1)
    if colour:
        values = numpy.stack([values, top - 1 - values, numpy.roll(values, 9, axis=2)], axis=3)
    codestreams = [charls_codec.encode(frame.astype(numpy.uint16), stored, near, colour or "sample")
                   for frame in values]
    decoded = numpy.stack([charls_codec.decode(codestream) for codestream in codestreams])
    ds = base(rows, columns, frames)
    if colour:
        ds.SamplesPerPixel, ds.PhotometricInterpretation, ds.PlanarConfiguration = 3, "RGB", 0
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = allocated, stored, stored - 1
    ds.PixelRepresentation = 1 if signed else 0
    if signed:
        # The codestream holds the two's complement bits of the stored width; the native twin
        # the same values sign-extended.
        ds.RescaleSlope, ds.RescaleIntercept = "1", "100"
        decoded = numpy.where(decoded >= top // 2, decoded.astype(numpy.int32) - top, decoded)
    kind = {8: numpy.uint8, 16: numpy.int16 if signed else numpy.uint16}[allocated]
    ds.PixelData = decoded.astype(kind).tobytes()
    ds.save_as(os.path.join(out, name + "-native.dcm"), write_like_original=False)
    encapsulated(ds, codestreams, JPEGLSLossless if near == 0 else JPEGLSNearLossless)
    ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=True)


def segmentation_frames(frames):
    """Discs of one bit a pixel that move across, in frames of 13 x 21: 273 bits, so every frame
    but the first starts inside a byte of the packed pixel data."""
    y, x = numpy.mgrid[0:13, 0:21]
    return numpy.stack([((x - 5 - 3 * f) ** 2 + (y - 6) ** 2 < 20) | (x == 20 - f)
                        for f in range(frames)]).astype(numpy.uint8)


def bits_one(name, out, syntax=None):
    """A segmentation of one bit a pixel, uncompressed (packed across frames) beside the same
    frames a byte a pixel (NAME-bytes.dcm), or each frame's packed bits compressed (RLE Lossless,
    one segment; Deflated Image Frame Compression) beside its uncompressed twin."""
    values = segmentation_frames(3)
    ds = base(13, 21, len(values))
    ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID = SEGMENTATION
    ds.Modality = "SEG"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 1, 1, 0, 0
    ds.PixelData = pack_bits(values)
    if syntax is None:
        ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=False)
        # The same frames a byte a pixel, as DCMTK reads them itself.
        ds.BitsAllocated = 8
        ds.PixelData = values.astype(numpy.uint8).tobytes()
        ds.save_as(os.path.join(out, name + "-bytes.dcm"), write_like_original=False)
        return
    ds.save_as(os.path.join(out, name + "-native.dcm"), write_like_original=False)
    packed = [pack_bits(frame) for frame in values]
    if syntax == RLELossless:
        fragments = []
        for frame in packed:
            segment = bytes(_encode_segment(frame, columns=len(frame)))
            fragments.append(struct.pack("<16I", 1, 64, *[0] * 14) + segment)
    else:
        fragments = []
        for frame in packed:
            compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
            deflated = compressor.compress(frame) + compressor.flush()
            fragments.append(deflated + b"\0" * (len(deflated) % 2))
    encapsulated(ds, fragments, syntax)
    ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=True)


def without_transfer_syntax(name, out):
    """Big endian, with meta information that names no transfer syntax, and a first element the
    DICOM dictionary does not know (DCMTK then guesses little endian); its twin names the syntax.
    """
    rows, columns = 35, 41
    ds = base(rows, columns)
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    ds.add_new(0x00080002, "CS", "UNKNOWN")
    ds.file_meta.TransferSyntaxUID = ExplicitVRBigEndian
    ds.is_little_endian = False
    ds.PixelData = ramp(rows, columns, 1, 0, 4095)[0].astype(">u2").tobytes()
    ds.save_as(os.path.join(out, name + "-native.dcm"), write_like_original=False)
    del ds.file_meta.TransferSyntaxUID
    ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=True)


def cut_short(name, out):
    """Three frames of 16-bit grey, all stored above 500 and rescaled by -3000, whose pixel data
    ends 50 bytes into row 18 of frame 2: its twin holds all three, with the rows of frame 2 from
    row 18 zero (-3000, black in its window and the test's)."""
    rows, columns = 31, 37
    values = ramp(rows, columns, 3, 500, 3500).astype(numpy.uint16)
    ds = base(rows, columns, 3)
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 16, 15, 0
    ds.RescaleSlope, ds.RescaleIntercept = "1", "-3000"
    ds.WindowCenter, ds.WindowWidth = "-500", "4000"
    whole = values.tobytes()
    ds.PixelData = whole[:(rows * columns + 18 * columns) * 2 + 50]
    ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=False)
    values[1, 18:] = 0
    ds.PixelData = values.tobytes()
    ds.save_as(os.path.join(out, name + "-native.dcm"), write_like_original=False)


def main(out):
    os.makedirs(out, exist_ok=True)
    deflated_frames("deflated-frames", out, 2)
    jpeg_xl("jxl-lossless", out, 0)
    jpeg_xl("jxl-lossy", out, 1)
    integer_pixels("grey32-signed", out, 32, True)
    integer_pixels("grey16-rle", out, 16, True, rle=True)
    jpeg_ls("jpeg-ls-7bit", out, 8, 7)
    jpeg_ls("jpeg-ls-near", out, 16, 12, frames=2, signed=True, near=3)
    jpeg_ls("jpeg-ls-rgb-planes", out, 8, 8, colour="none")
    bits_one("bits-one", out)
    bits_one("bits-one-rle", out, RLELossless)
    bits_one("bits-one-deflated", out, DEFLATED_IMAGE_FRAMES)
    without_transfer_syntax("no-transfer-syntax", out)
    cut_short("cut-short", out)
    float_pixels("float-windowed", out, numpy.float32, 2, window=(500, 1500))
    float_pixels("float-range", out, numpy.float32, 1, specials=True)
    float_pixels("double-range", out, numpy.float64, 3)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
