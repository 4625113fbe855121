"""JPEG-LS through CharLS's own encoder and decoder (Debian's libcharls2, by its C interface), for
the decoding tests' files: pydicom here has no JPEG-LS handler, so what CharLS decodes of a
codestream is what the tool's pictures are held to."""
import ctypes

import numpy

_charls = ctypes.CDLL("libcharls.so.2")
_charls.charls_jpegls_encoder_create.restype = ctypes.c_void_p
_charls.charls_jpegls_decoder_create.restype = ctypes.c_void_p
_charls.charls_get_error_message.restype = ctypes.c_char_p
for _name in ("charls_jpegls_encoder_destroy", "charls_jpegls_decoder_destroy"):
    getattr(_charls, _name).argtypes = [ctypes.c_void_p]

_INTERLEAVE = {"none": 0, "line": 1, "sample": 2}


class _FrameInfo(ctypes.Structure):
    _fields_ = [("width", ctypes.c_uint32), ("height", ctypes.c_uint32),
                ("bits_per_sample", ctypes.c_int32), ("component_count", ctypes.c_int32)]


def _check(error):
    if error:
        raise RuntimeError("CharLS: " + _charls.charls_get_error_message(error).decode())


def encode(values, bits, near=0, interleave="sample"):
    """One frame (rows x columns, or rows x columns x 3) of unsigned samples of `bits` bits."""
    rows, columns = values.shape[:2]
    components = values.shape[2] if values.ndim == 3 else 1
    samples = values.astype(numpy.uint8 if bits <= 8 else numpy.uint16)
    if components == 3 and interleave == "none":
        samples = numpy.moveaxis(samples, 2, 0)
    source = numpy.ascontiguousarray(samples).tobytes()
    encoder = ctypes.c_void_p(_charls.charls_jpegls_encoder_create())
    try:
        info = _FrameInfo(columns, rows, bits, components)
        _check(_charls.charls_jpegls_encoder_set_frame_info(encoder, ctypes.byref(info)))
        _check(_charls.charls_jpegls_encoder_set_near_lossless(encoder, near))
        if components == 3:
            _check(_charls.charls_jpegls_encoder_set_interleave_mode(encoder,
                                                                     _INTERLEAVE[interleave]))
        size = ctypes.c_size_t()
        _check(_charls.charls_jpegls_encoder_get_estimated_destination_size(encoder,
                                                                            ctypes.byref(size)))
        out = ctypes.create_string_buffer(size.value)
        _check(_charls.charls_jpegls_encoder_set_destination_buffer(encoder, out, size))
        _check(_charls.charls_jpegls_encoder_encode_from_buffer(
            encoder, source, ctypes.c_size_t(len(source)), ctypes.c_uint32(0)))
        written = ctypes.c_size_t()
        _check(_charls.charls_jpegls_encoder_get_bytes_written(encoder, ctypes.byref(written)))
        codestream = out.raw[:written.value]
    finally:
        _charls.charls_jpegls_encoder_destroy(encoder)
    # DICOM fragments have an even length.
    return codestream + b"\0" * (len(codestream) % 2)


def decode(codestream):
    """The codestream's samples as CharLS gives them back: rows x columns (x 3, interleaved)."""
    decoder = ctypes.c_void_p(_charls.charls_jpegls_decoder_create())
    try:
        _check(_charls.charls_jpegls_decoder_set_source_buffer(
            decoder, codestream, ctypes.c_size_t(len(codestream))))
        _check(_charls.charls_jpegls_decoder_read_header(decoder))
        info = _FrameInfo()
        _check(_charls.charls_jpegls_decoder_get_frame_info(decoder, ctypes.byref(info)))
        interleave = ctypes.c_int32()
        _check(_charls.charls_jpegls_decoder_get_interleave_mode(decoder,
                                                                 ctypes.byref(interleave)))
        size = ctypes.c_size_t()
        _check(_charls.charls_jpegls_decoder_get_destination_size(decoder, ctypes.c_uint32(0),
                                                                  ctypes.byref(size)))
        out = ctypes.create_string_buffer(size.value)
        _check(_charls.charls_jpegls_decoder_decode_to_buffer(decoder, out, size,
                                                              ctypes.c_uint32(0)))
    finally:
        _charls.charls_jpegls_decoder_destroy(decoder)
    kind = numpy.uint8 if info.bits_per_sample <= 8 else numpy.uint16
    samples = numpy.frombuffer(out.raw, dtype=kind)
    if info.component_count == 1:
        return samples.reshape(info.height, info.width)
    if interleave.value == _INTERLEAVE["none"]:
        return numpy.moveaxis(samples.reshape(3, info.height, info.width), 0, 2)
    return samples.reshape(info.height, info.width, 3)
