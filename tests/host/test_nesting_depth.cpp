// A file whose sequences nest deeper than a reader's stack bears is refused before DCMTK's
// parser, which recurses per level, ever sees it, in every encoding that can hold one; a file
// nested as deep as the bound reads as usual. In process: a fault here would end the test.
#include "HostileFiles.h"
#include "NestingDepth.h"
#include "host/dataset/HostDataSetBuilder.h"
#include "vuveza/test/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

using namespace vuveza::test;

constexpr std::uint32_t kUndefined = 0xFFFFFFFFu;

// `depth` sequences of one item each, of undefined lengths closed by their delimiters, or of
// defined lengths; `implicit` leaves the VRs out.
std::string Nested(int depth, bool defined, bool implicit) {
    const auto sequence = [&](std::uint32_t length) {
        if (!implicit)
            return Element(0x0040, 0x0275, "SQ", "", length);
        std::string out;
        PutLittle(out, 0x0040, 2);
        PutLittle(out, 0x0275, 2);
        PutLittle(out, length, 4);
        return out;
    };
    const std::size_t header = implicit ? 8 : 12;
    std::string out;
    if (!defined) {
        for (int i = 0; i < depth; ++i)
            out += sequence(kUndefined) + Item(0xE000, kUndefined);
        for (int i = 0; i < depth; ++i)
            out += Item(0xE00D, 0) + Item(0xE0DD, 0);
        return out;
    }
    // From the inside out: what item k holds is the whole sequence k - 1.
    std::vector<std::uint32_t> held(depth, 0);
    for (int k = 1; k < depth; ++k)
        held[k] = static_cast<std::uint32_t>(header + 8 + held[k - 1]);
    for (int k = depth - 1; k >= 0; --k)
        out += sequence(8 + held[k]) + Item(0xE000, held[k]);
    return out;
}

TEST(NestingDepth, TooDeepIsRefusedBeforeDcmtkReadsIt) {
    const ScratchDirectory scratch("nesting");
    const struct {
        const char* name;
        const char* syntax;
        bool defined, implicit, deflated;
    } cases[] = {
        {"explicit", kExplicitLittle, false, false, false},
        {"explicit-defined", kExplicitLittle, true, false, false},
        {"implicit", "1.2.840.10008.1.2", false, true, false},
        {"implicit-defined", "1.2.840.10008.1.2", true, true, false},
        {"implicit-unnamed", "", false, true, false}, // its meta information names no syntax
        {"deflated", kDeflatedExplicitLittle, false, false, true},
    };
    for (const auto& c : cases) {
        for (const int depth : {vuveza::host::kDeepestNesting, 100000}) {
            // The implicit files hold the nesting alone (ModalityAndName writes VRs).
            std::string body = (c.implicit ? "" : ModalityAndName("OT", "Deep^Sequence")) +
                               Nested(depth, c.defined, c.implicit);
            if (c.deflated)
                body = RawDeflate(body);
            const auto path = (scratch.Path() / (std::string(c.name) + ".dcm")).string();
            std::ofstream(path, std::ios::binary) << DicomFile(c.syntax, body);
            std::string error;
            const auto data = vuveza::host::LoadHostDataSet(path, &error);
            if (depth == vuveza::host::kDeepestNesting) {
                EXPECT_TRUE(data) << c.name << ": " << error;
                continue;
            }
            EXPECT_FALSE(data) << c.name;
            EXPECT_NE(error.find(": not read: its sequences nest more than 128 deep (at byte "),
                      std::string::npos)
                << c.name << ": " << error;
        }
    }
}

} // namespace
