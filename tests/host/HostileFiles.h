// DICOM files that have hurt DICOM readers, written byte by byte (a reader that is asked to
// write them would meet the same trouble): a sequence nested far deeper than any stack, RLE
// segments that lie about their offsets, a deflated data set whose element claims gigabytes.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vuveza::test {

inline void PutLittle(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One explicit-VR little-endian element; OB, OW, SQ, UN and UT have the long length form.
inline std::string Element(std::uint16_t group, std::uint16_t element, const char* vr,
                           const std::string& value,
                           std::optional<std::uint32_t> length = std::nullopt) {
    std::string out;
    PutLittle(out, group, 2);
    PutLittle(out, element, 2);
    out.append(vr, 2);
    const std::string longForm = "OB OW SQ UN UT OF OL OD";
    const std::uint32_t stated = length.value_or(static_cast<std::uint32_t>(value.size()));
    if (longForm.find(vr) != std::string::npos) {
        PutLittle(out, 0, 2);
        PutLittle(out, stated, 4);
    } else {
        PutLittle(out, stated, 2);
    }
    return out + value;
}

inline std::string Item(std::uint16_t element, std::uint32_t length) {
    std::string out;
    PutLittle(out, 0xFFFE, 2);
    PutLittle(out, element, 2);
    PutLittle(out, length, 4);
    return out;
}

// Preamble, "DICM" and the file meta information for the transfer syntax (none when it is
// empty), then body.
inline std::string DicomFile(const std::string& transferSyntax, const std::string& body) {
    std::string uid = transferSyntax;
    if (uid.size() % 2)
        uid.push_back('\0');
    std::string meta = Element(0x0002, 0x0001, "OB", std::string("\0\1", 2));
    if (!uid.empty())
        meta += Element(0x0002, 0x0010, "UI", uid);
    std::string length;
    PutLittle(length, meta.size(), 4);
    return std::string(128, '\0') + "DICM" + Element(0x0002, 0x0000, "UL", length) + meta + body;
}

inline const char* kExplicitLittle = "1.2.840.10008.1.2.1";

inline std::string ModalityAndName(const char* modality, const char* name) {
    std::string paddedName = name;
    if (paddedName.size() % 2)
        paddedName.push_back(' ');
    return Element(0x0008, 0x0060, "CS", modality) + Element(0x0010, 0x0010, "PN", paddedName);
}

// A sequence of items of sequences, `depth` levels, each of undefined length and closed.
inline std::string DeepSequence(int depth) {
    std::string opening, closing;
    const std::string sequence = Element(0x0040, 0x0275, "SQ", "", 0xFFFFFFFFu);
    for (int i = 0; i < depth; ++i) {
        opening += sequence + Item(0xE000, 0xFFFFFFFFu);
        closing += Item(0xE00D, 0) + Item(0xE0DD, 0);
    }
    return DicomFile(kExplicitLittle, ModalityAndName("OT", "Deep^Sequence") + opening + closing);
}

// RLE Lossless, 32-bit samples: the header claims four segments at offsets beyond the
// fragment, as a fuzzer's input that made DCMTK's RLE decoder read out of bounds.
inline std::string LyingRle() {
    std::string header;
    PutLittle(header, 4, 4);
    for (std::uint32_t offset : {64u, 0x69726161u, 0xFFF2006Cu, 0x726EFFFFu})
        PutLittle(header, offset, 4);
    header.resize(64, '\0');
    std::string segments;
    for (int i = 0; i < 134; ++i)
        segments += std::string("\x81\x00", 2); // runs of 128 zeros
    std::string fragments =
        Item(0xE000, 0) +
        Item(0xE000, static_cast<std::uint32_t>(header.size() + segments.size())) + header +
        segments + Item(0xE0DD, 0);
    std::string image;
    const auto us = [](std::uint16_t element, std::uint16_t value) {
        std::string v;
        PutLittle(v, value, 2);
        return Element(0x0028, element, "US", v);
    };
    image += us(0x0002, 1) + Element(0x0028, 0x0004, "CS", "MONOCHROME2 ") + us(0x0010, 10) +
             us(0x0011, 8202) + us(0x0100, 32) + us(0x0101, 31) + us(0x0103, 0);
    return DicomFile("1.2.840.10008.1.2.5", ModalityAndName("OT", "Lying^Rle") + image +
                                                Element(0x7FE0, 0x0010, "OB", "", 0xFFFFFFFFu) +
                                                fragments);
}

// An uncompressed monochrome image of columns x rows 16-bit pixels holding only `stored` bytes.
inline std::string DeclaredImage(std::uint16_t columns, std::uint16_t rows, std::size_t stored) {
    const auto us = [](std::uint16_t element, std::uint16_t value) {
        std::string v;
        PutLittle(v, value, 2);
        return Element(0x0028, element, "US", v);
    };
    const std::string image = us(0x0002, 1) + Element(0x0028, 0x0004, "CS", "MONOCHROME2 ") +
                              us(0x0010, rows) + us(0x0011, columns) + us(0x0100, 16) +
                              us(0x0101, 16) + us(0x0102, 15) + us(0x0103, 0);
    return DicomFile(kExplicitLittle, ModalityAndName("CT", "Declared^Image") + image +
                                          Element(0x7FE0, 0x0010, "OW", std::string(stored, 'U')));
}

// Bytes as a raw deflate stream (no zlib header), as DICOM's deflated transfer syntax has
// them. Without `finish` the stream stops after a flushed block, open for more.
inline std::string RawDeflate(const std::string& bytes, bool finish = true) {
    std::string packed(compressBound(bytes.size()) + 64, '\0');
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, finish ? Z_FINISH : Z_FULL_FLUSH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

inline const char* kDeflatedExplicitLittle = "1.2.840.10008.1.2.1.99";

// Deflated Explicit VR Little Endian whose one element claims 3,166,485,692 bytes.
inline std::string DeflatedLyingLength() {
    const std::string body =
        ModalityAndName("OT", "Lying^Length") +
        Element(0x4141, 0x4141, "UN", std::string(1 << 20, '\xD5'), 0xBCBCBCBCu);
    return DicomFile(kDeflatedExplicitLittle, RawDeflate(body));
}

} // namespace vuveza::test
