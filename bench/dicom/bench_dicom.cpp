// What one initialisation costs on the DICOM side: a lookup, a name decoded by character set,
// a date formatted in the user's locale, and a large character value read in pieces.
#include <benchmark/benchmark.h>

#include "dicom/DataSetView.h"
#include "dicom/TanDicomAnsiToUnicode.h"
#include "dicom/ValueDisplayFormatting.h"
#include "dicom/ValueToText.h"
#include "vuveza/test/DicomValues.h"
#include "vuveza/test/TestDataSet.h"

using namespace ORN_dicom;
using namespace vuveza::dicom;
using namespace vuveza::test;

// The tags run from 0x00080000 in steps of 16 up to 0x00080C70 (199 * 16 = 0xC70). The lookup asks
// for the last one added, so it measures a hit at the far end of the set.
static void FindElementIn200(benchmark::State& state) {
    TestDataSet set;
    for (std::uint32_t i = 0; i < 200; ++i)
        set.AddText(0x00080000 + i * 16, "LO", "VALUE ");
    for (auto _ : state)
        benchmark::DoNotOptimize(FindElement(set.Elements(), 0x00080000 + 199 * 16));
}
BENCHMARK(FindElementIn200);

static void DecodeJapaneseName(benchmark::State& state) {
    // ESC $ B switches to two-byte JIS X 0208 and ESC ( B back to ASCII. The name returns to ASCII
    // before each ^ and =, so the delimiters stay single bytes.
    const std::string name =
        "Yamada^Tarou=\x1B$B;3ED\x1B(B^\x1B$BB@O:\x1B(B=\x1B$B$d$^$@\x1B(B^\x1B$B$?$m$&\x1B(B";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    // The literal holds one backslash, so the first character set is empty (the default
    // repertoire) and ISO 2022 IR 87 is the second, reached by escapes. The decoder is a
    // temporary, so its construction is timed too.
    for (auto _ : state)
        benchmark::DoNotOptimize(ORN_string_utils::TanDicomAnsiToUnicode().Decode(
            "\\ISO 2022 IR 87", bytes, static_cast<int>(name.size()),
            ORN_string_utils::TextDelimiters::PersonName));
}
BENCHMARK(DecodeJapaneseName);

static void DecodeLatinName(benchmark::State& state) {
    // One byte per character here: in Latin-1, 0xE9 is é and 0xF4 is ô, with no escapes to follow.
    const std::string name = "Buc^J\xE9r\xF4me";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(ORN_string_utils::TanDicomAnsiToUnicode().Decode(
            "ISO_IR 100", bytes, static_cast<int>(name.size())));
}
BENCHMARK(DecodeLatinName);

static void FormatStudyDate(benchmark::State& state) {
    TestDataSet set;
    TanDicomElement& date = set.AddText(0x00080020, "DA", "20041017");
    for (auto _ : state)
        benchmark::DoNotOptimize(vuveza::dicom::FormatElement(date, "ISO_IR 6"));
}
BENCHMARK(FormatStudyDate);

static void LargeTextInPieces(benchmark::State& state) {
    RecordingPool* pool = nullptr;
    auto value = PooledValue(std::vector<std::uint8_t>(70000, 'x'), pool);
    TanDicomValueSlot slot{value.get()};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ValueToText(&slot));
        // The pool's record lives across iterations. Without this it could grow with each pass and
        // the timing would drift.
        pool->maps.clear();
    }
}
BENCHMARK(LargeTextInPieces);

BENCHMARK_MAIN();
