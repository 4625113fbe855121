// Build step: writes DictionaryRows.h's table from the dictionary DCMTK reads from its own text
// files, so the rows are exactly DCMTK's parse of them (run with DCMDICTPATH unset).
// usage: write_dictionary_rows OUTPUT.cpp
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dchashdi.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A C++ string literal, or nullptr.
std::string Literal(const char* text) {
    if (text == nullptr)
        return "nullptr";
    std::string literal = "\"";
    for (const unsigned char c : std::string(text)) {
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            literal += octal;
        } else {
            literal += static_cast<char>(c);
        }
    }
    return literal + "\"";
}

std::string Row(const DcmDictEntry& entry) {
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "{0x%04x, 0x%04x, 0x%04x, 0x%04x, DcmEVR(%d), ",
                  entry.getGroup(), entry.getElement(), entry.getUpperGroup(),
                  entry.getUpperElement(), static_cast<int>(entry.getEVR()));
    return numbers + Literal(entry.getTagName()) + ", " + std::to_string(entry.getVMMin()) + ", " +
           std::to_string(entry.getVMMax()) + ", " + Literal(entry.getStandardVersion()) + ", " +
           Literal(entry.getPrivateCreator()) + ", DcmDictRangeRestriction(" +
           std::to_string(entry.getGroupRangeRestriction()) + "), DcmDictRangeRestriction(" +
           std::to_string(entry.getElementRangeRestriction()) + ")},\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_dictionary_rows OUTPUT.cpp\n");
        return 2;
    }
    DcmDataDictionary dictionary(OFFalse, OFTrue);
    if (!dictionary.isDictionaryLoaded() || dictionary.numberOfEntries() == 0) {
        std::fprintf(stderr, "write_dictionary_rows: DCMTK loaded no data dictionary from %s\n",
                     DCM_DICT_DEFAULT_PATH);
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << "// Written by write_dictionary_rows from " DCM_DICT_DEFAULT_PATH "; do not edit.\n"
           "#include \"DictionaryRows.h\"\n\n"
           "namespace vuveza::host {\n\n"
           "const DictionaryRow kDictionaryRows[] = {\n";
    std::size_t rows = 0;
    for (auto entry = dictionary.normalBegin(); entry != dictionary.normalEnd(); ++entry, ++rows)
        out << Row(**entry);
    for (auto entry = dictionary.repeatingBegin(); entry != dictionary.repeatingEnd();
         ++entry, ++rows)
        out << Row(**entry);
    out << "};\n\nconst std::size_t kDictionaryRowCount = " << rows << ";\n\n"
        << "} // namespace vuveza::host\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "write_dictionary_rows: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
