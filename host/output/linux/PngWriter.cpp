#include "host/output/PngWriter.h"

#include "host/output/OutputFile.h"
#include "host/output/PngScanlines.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vuveza::host {
namespace {

// Scanlines are filtered and compressed this many bytes at a time (at least one row).
constexpr std::size_t kBlockBytes = 128 * 1024;
// An IDAT chunk is closed after this many bytes and the stream goes on in the next one; PNG
// limits a chunk to 2^31 - 1 bytes, and the largest view compresses to more than that stored.
constexpr std::size_t kChunkBytes = 1 << 24;
// A stored deflate block carries at most this many bytes.
constexpr std::size_t kStoredBytes = 65535;
// The room each compressor call gets, however large the buffer grew for earlier images, so the
// same picture makes the same sequence of calls whatever the worker wrote before.
constexpr std::size_t kOutputStep = 64 * 1024;

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// --png-level 1..9 to igzip's level (0 is stored and never reaches igzip). igzip's level 3 made
// larger files than its level 1 on every pydicom image we tried, so it is not used.
int IgzipLevel(int pngLevel) {
    return pngLevel <= 1 ? 1 : 2;
}

} // namespace

struct PngEncoder::State {
    isal_zstream stream{};
    std::vector<std::uint8_t> levelBuffer = std::vector<std::uint8_t>(ISAL_DEF_LVL3_DEFAULT);
    std::vector<std::uint8_t> scanlines;
    // The file being made; bytes past `size` are scratch that the compressor writes into.
    std::unique_ptr<std::uint8_t[]> file;
    std::size_t capacity = 0, size = 0;
    std::size_t chunkStart = 0; // where the open chunk's length field is

    void Reserve(std::size_t more) {
        if (size + more <= capacity)
            return;
        const std::size_t grown = std::max(size + more, 2 * capacity);
        auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
        if (size > 0)
            std::memcpy(bigger.get(), file.get(), size);
        file = std::move(bigger);
        capacity = grown;
    }
    void Put(const void* bytes, std::size_t count) {
        Reserve(count);
        std::memcpy(file.get() + size, bytes, count);
        size += count;
    }
    void PutBigEndian(std::uint32_t value) {
        const std::uint8_t bytes[4] = {
            static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
        Put(bytes, 4);
    }

    void BeginChunk(const char (&type)[5]) {
        chunkStart = size;
        PutBigEndian(0);
        Put(type, 4);
    }
    std::size_t ChunkData() const { return size - chunkStart - 8; }
    // Fills in the length and appends the CRC of type and data.
    void EndChunk() {
        const auto length = static_cast<std::uint32_t>(ChunkData());
        std::uint8_t* at = file.get() + chunkStart;
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
        PutBigEndian(crc32_gzip_refl(0, at + 4, length + 4));
    }

    // Room for kOutputStep compressed bytes in the open IDAT chunk, or up to its end.
    std::uint8_t* IdatRoom(std::size_t* room) {
        Reserve(kOutputStep);
        *room = std::min(kOutputStep, kChunkBytes - ChunkData());
        return file.get() + size;
    }
    void IdatWritten(std::size_t count) {
        size += count;
        if (ChunkData() == kChunkBytes) {
            EndChunk();
            BeginChunk("IDAT");
        }
    }
    void IdatPut(const std::uint8_t* bytes, std::size_t count) {
        while (count > 0) {
            std::size_t room = 0;
            std::uint8_t* at = IdatRoom(&room);
            const std::size_t piece = std::min(room, count);
            std::memcpy(at, bytes, piece);
            IdatWritten(piece);
            bytes += piece;
            count -= piece;
        }
    }

    // Filters rows [first, first + count) into `scanlines`.
    std::span<std::uint8_t> Filter(const ViewImage& view, int first, int count, PngFilter filter) {
        const std::size_t line = ScanlineBytes(view.width);
        for (int y = 0; y < count; ++y)
            WriteScanline(view, first + y, filter, scanlines.data() + line * y);
        return {scanlines.data(), line * count};
    }

    bool Compress(const ViewImage& view, int level, PngFilter filter, int rowsPerBlock) {
        isal_deflate_init(&stream);
        stream.level = static_cast<std::uint32_t>(IgzipLevel(level));
        stream.level_buf = levelBuffer.data();
        stream.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
        stream.gzip_flag = IGZIP_ZLIB;
        for (int first = 0; first < view.height; first += rowsPerBlock) {
            const int count = std::min(rowsPerBlock, view.height - first);
            const auto block = Filter(view, first, count, filter);
            stream.next_in = block.data();
            stream.avail_in = static_cast<std::uint32_t>(block.size());
            stream.end_of_stream = first + count == view.height;
            do {
                std::size_t room = 0;
                stream.next_out = IdatRoom(&room);
                stream.avail_out = static_cast<std::uint32_t>(room);
                if (isal_deflate(&stream) != COMP_OK)
                    return false;
                IdatWritten(room - stream.avail_out);
            } while (stream.avail_in > 0 ||
                     (stream.end_of_stream && stream.internal_state.state != ZSTATE_END));
        }
        return true;
    }

    // The zlib stream of level 0: stored blocks and the Adler-32 of the scanlines.
    void Store(const ViewImage& view, PngFilter filter, int rowsPerBlock) {
        const std::uint8_t header[2] = {0x78, 0x01};
        IdatPut(header, 2);
        std::uint32_t adler = 1;
        for (int first = 0; first < view.height; first += rowsPerBlock) {
            const int count = std::min(rowsPerBlock, view.height - first);
            const auto block = Filter(view, first, count, filter);
            adler = isal_adler32(adler, block.data(), block.size());
            for (std::size_t at = 0; at < block.size(); at += kStoredBytes) {
                const std::size_t length = std::min(kStoredBytes, block.size() - at);
                const bool last = first + count == view.height && at + length == block.size();
                const std::uint8_t stored[5] = {
                    static_cast<std::uint8_t>(last), static_cast<std::uint8_t>(length),
                    static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(~length),
                    static_cast<std::uint8_t>(~length >> 8)};
                IdatPut(stored, 5);
                IdatPut(block.data() + at, length);
            }
        }
        const std::uint8_t trailer[4] = {
            static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
            static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
        IdatPut(trailer, 4);
    }
};

PngEncoder::PngEncoder() : state_(std::make_unique<State>()) {}
PngEncoder::~PngEncoder() = default;

std::span<const std::uint8_t> PngEncoder::Encode(const ViewImage& view,
                                                 const PngSettings& settings) {
    State& s = *state_;
    const PngFilter filter = PngFilterNamed(settings.filter).value_or(PngFilter::Up);
    const std::size_t line = ScanlineBytes(view.width);
    const int rowsPerBlock = static_cast<int>(std::max<std::size_t>(1, kBlockBytes / line));
    s.scanlines.resize(line * static_cast<std::size_t>(rowsPerBlock));

    s.size = 0;
    s.Put(kSignature, sizeof kSignature);
    s.BeginChunk("IHDR");
    s.PutBigEndian(static_cast<std::uint32_t>(view.width));
    s.PutBigEndian(static_cast<std::uint32_t>(view.height));
    // 8 bits a sample, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
    const std::uint8_t format[5] = {8, 2, 0, 0, 0};
    s.Put(format, sizeof format);
    s.EndChunk();

    s.BeginChunk("IDAT");
    if (settings.level == 0)
        s.Store(view, filter, rowsPerBlock);
    else if (!s.Compress(view, settings.level, filter, rowsPerBlock))
        return {};
    s.EndChunk();
    s.BeginChunk("IEND");
    s.EndChunk();
    return {s.file.get(), s.size};
}

bool WritePng(const ViewImage& image, const std::string& path, const PngSettings& settings,
              std::string* reason) {
    thread_local PngEncoder encoder;
    const auto png = encoder.Encode(image, settings);
    if (png.empty()) {
        *reason = "cannot write " + path + " (the compressor failed)";
        return false;
    }
    return WriteOutputFile(path, png, reason);
}

} // namespace vuveza::host
