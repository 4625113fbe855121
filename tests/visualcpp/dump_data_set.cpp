// Writes the host data set the reference host builds of a DICOM file as text, one element a
// line: "TAG VR CLASS LENGTH HEX" (tag in hexadecimal, the value class as a code, the value's
// bytes as stored in it), for a host that has no DICOM reader of its own to build the same
// data set from its own value classes.
//
// Class codes: "-" no value; "C" TanCharArray; "A" and a type a TanCVArray<type, TanLEV>;
// "S", a type and "L" or "B" a TanCVSingle<type, TanLEV or TanBEV>. Types are Visual C++'s
// letters: D char, E unsigned char, F short, G unsigned short, J long, K unsigned long,
// M float, N double.
#include "host/dataset/HostDataSetBuilder.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace ORN_dicom;

namespace {

struct Dumped {
    std::string code;
    std::vector<std::uint8_t> bytes;
};

template <typename T, template <typename> class E>
bool AsNumbers(TanValueBasis* value, char type, char order, Dumped& out) {
    auto* set = dynamic_cast<TanCVSingle<T, E>*>(value);
    if (set == nullptr)
        return false;
    out.code = {'S', type, order};
    for (std::size_t i = 0; i < set->Count(); ++i) {
        const auto& field = set->Field(i);
        out.bytes.insert(out.bytes.end(), field.bytes, field.bytes + sizeof field.bytes);
    }
    return true;
}

template <typename T, template <typename> class E>
bool AsNumbersEitherOrder(TanValueBasis* value, char type, Dumped& out) {
    return AsNumbers<T, TanLEV>(value, type, 'L', out) ||
           AsNumbers<T, TanBEV>(value, type, 'B', out);
}

// The value's bytes, read the way the component reads them: piece by piece for a large value.
void BufferBytes(TanValueBuffer& buffer, Dumped& out) {
    const std::uint32_t length = buffer.GetLength();
    for (std::uint32_t offset = 0; offset < length;) {
        const std::uint32_t piece = std::min<std::uint32_t>(length - offset, 4096);
        const std::uint8_t* bytes = buffer.GetRange(offset, piece);
        if (bytes == nullptr)
            break;
        out.bytes.insert(out.bytes.end(), bytes, bytes + piece);
        offset += piece;
    }
}

template <class Array> bool AsArray(TanValueBasis* value, char type, Dumped& out) {
    auto* array = dynamic_cast<Array*>(value);
    if (array == nullptr)
        return false;
    out.code = {'A', type};
    BufferBytes(*array, out);
    return true;
}

bool Dump(TanValueBasis* value, Dumped& out) {
    if (value == nullptr) {
        out.code = "-";
        return true;
    }
    if (auto* characters = dynamic_cast<TanCharArray*>(value)) {
        out.code = "C";
        BufferBytes(*characters, out);
        return true;
    }
    return AsNumbersEitherOrder<std::int16_t, TanLEV>(value, 'F', out) ||
           AsNumbersEitherOrder<std::uint16_t, TanLEV>(value, 'G', out) ||
           AsNumbersEitherOrder<DicomLong, TanLEV>(value, 'J', out) ||
           AsNumbersEitherOrder<DicomULong, TanLEV>(value, 'K', out) ||
           AsNumbersEitherOrder<float, TanLEV>(value, 'M', out) ||
           AsNumbersEitherOrder<double, TanLEV>(value, 'N', out) ||
           AsArray<TanCVArray<char, TanLEV>>(value, 'D', out) ||
           AsArray<TanCVArray<std::uint8_t, TanLEV>>(value, 'E', out) ||
           AsArray<TanCVArray<std::int16_t, TanLEV>>(value, 'F', out) ||
           AsArray<TanCVArray<std::uint16_t, TanLEV>>(value, 'G', out) ||
           AsArray<TanCVArray<DicomLong, TanLEV>>(value, 'J', out) ||
           AsArray<TanCVArray<DicomULong, TanLEV>>(value, 'K', out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dump_data_set DICOM-FILE OUTPUT\n");
        return 2;
    }
    std::string error;
    auto dataSet = vuveza::host::LoadHostDataSet(argv[1], &error);
    if (!dataSet) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    const TanDicomElementList& elements = dataSet->DataSet().elements;
    for (TanDicomElement** at = elements.begin; at != elements.end; ++at) {
        const TanDicomElement& element = **at;
        const std::uint16_t vr = element.header->vr->GetVR();
        Dumped value;
        if (!Dump(element.slot != nullptr ? element.slot->value : nullptr, value)) {
            std::fprintf(stderr, "%s: element %08X has a value of no known class\n", argv[1],
                         element.header->tag->GetTag());
            return 1;
        }
        std::fprintf(out, "%08X %c%c %s %zu ", element.header->tag->GetTag(),
                     static_cast<char>(vr & 0xFF), static_cast<char>(vr >> 8), value.code.c_str(),
                     value.bytes.size());
        for (std::uint8_t byte : value.bytes)
            std::fprintf(out, "%02X", byte);
        std::fputc('\n', out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
