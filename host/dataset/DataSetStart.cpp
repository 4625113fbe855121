#include "DataSetStart.h"

#include <string_view>

namespace vuveza::host {
namespace {

constexpr std::string_view kImplicitLittle = "1.2.840.10008.1.2";
constexpr std::string_view kExplicitBig = "1.2.840.10008.1.2.2";

// DICOM's plain syntaxes, in the order a tie between them is decided.
struct PlainSyntax {
    std::string_view uid, name;
    Encoding encoding;
};
constexpr PlainSyntax kPlainSyntaxes[] = {
    {"1.2.840.10008.1.2.1", "Explicit VR Little Endian", {false, false}},
    {kImplicitLittle, "Implicit VR Little Endian", {true, false}},
    {kExplicitBig, "Explicit VR Big Endian", {false, true}},
};

// Headers read of each encoding: enough that a wrong one fails well before.
constexpr int kProbedHeaders = 16;

// How many of the data set's first headers make sense in the encoding: each a data element
// (not an item) with a tag above the one before, in an explicit encoding a VR DICOM defines,
// and a length the file holds. A value of undefined length ends the count, as does the end of
// the file, which counts as making sense of every header probed.
int HeadersMakingSense(FileBytes& file, std::uint64_t offset, const Encoding& encoding) {
    file.SeekTo(offset);
    std::uint32_t previous = 0;
    for (int count = 0; count < kProbedHeaders; ++count) {
        ElementHeader header;
        if (!ReadHeader(file, encoding, header))
            return count == 0 ? 0 : kProbedHeaders;
        const std::uint32_t tag = std::uint32_t(header.group) << 16 | header.element;
        if (header.group == 0xFFFE || tag <= previous ||
            (!encoding.implicit && !IsStandardVr(header.vr)))
            return count;
        if (header.length == kUndefinedLength)
            return count + 1;
        if (!file.Skip(header.length))
            return count;
        previous = tag;
    }
    return kProbedHeaders;
}

const PlainSyntax* TellEncoding(FileBytes& file, std::uint64_t offset) {
    const PlainSyntax* best = nullptr;
    int most = 0;
    for (const auto& syntax : kPlainSyntaxes)
        if (const int count = HeadersMakingSense(file, offset, syntax.encoding); count > most)
            best = &syntax, most = count;
    return best;
}

// Reads the meta information's group 2 (explicit little endian, no sequences) after "DICM":
// the data set starts at the first element of another group.
bool ReadMetaInformation(FileBytes& file, DataSetStart& start) {
    for (;;) {
        ElementHeader header;
        const std::uint64_t at = file.At();
        if (!ReadHeader(file, {}, header))
            return false;
        if (header.group != 0x0002) {
            start.offset = at;
            return true;
        }
        if (header.element == 0x0010 && header.length < 256) {
            start.syntax.resize(header.length);
            if (!file.Read(start.syntax.data(), header.length))
                return false;
            while (!start.syntax.empty() &&
                   (start.syntax.back() == '\0' || start.syntax.back() == ' '))
                start.syntax.pop_back();
        } else if (!file.Skip(header.length)) {
            return false;
        }
    }
}

} // namespace

std::optional<DataSetStart> FindDataSetStart(FileBytes& file) {
    DataSetStart start;
    file.SeekTo(0);
    char marker[4] = {};
    start.hasMetaInformation =
        file.Skip(128) && file.Read(marker, 4) && std::string_view(marker, 4) == "DICM";
    if (!start.hasMetaInformation) {
        // Without a preamble, DCMTK still takes elements of group 2 at the start for the meta
        // information.
        ElementHeader first;
        file.SeekTo(0);
        start.hasMetaInformation = ReadHeader(file, {}, first) && first.group == 0x0002;
        file.SeekTo(0);
    }
    if (start.hasMetaInformation && !ReadMetaInformation(file, start))
        return std::nullopt;
    if (!start.syntax.empty()) {
        start.encoding = {start.syntax == kImplicitLittle, start.syntax == kExplicitBig};
        return start;
    }
    if (const PlainSyntax* told = TellEncoding(file, start.offset)) {
        start.encoding = told->encoding;
        start.assumed = told->uid;
    }
    return start;
}

std::string AssumedSyntaxLine(const DataSetStart& start) {
    for (const auto& syntax : kPlainSyntaxes)
        if (start.assumed == syntax.uid)
            return std::string(start.hasMetaInformation
                                   ? "has no transfer syntax in its meta information: "
                                   : "has no meta information: ") +
                   std::string(syntax.name) + " assumed from its first elements";
    return {};
}

} // namespace vuveza::host
