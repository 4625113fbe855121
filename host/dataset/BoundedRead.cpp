#include "BoundedRead.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dcistrmz.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace vuveza::host {

namespace {

using Bytes = std::shared_ptr<const std::vector<Uint8>>;

// Bytes in memory, read from a position on.
class MemoryProducer final : public DcmProducer {
public:
    void Serve(Bytes bytes, std::size_t at) {
        bytes_ = std::move(bytes);
        at_ = std::min(at, bytes_->size());
    }
    void Fail(OFCondition failure) { status_ = failure; }
    const Bytes& Held() const { return bytes_; }
    std::size_t At() const { return at_; }

    OFBool good() const override { return status_.good(); }
    OFCondition status() const override { return status_; }
    OFBool eos() override { return at_ == bytes_->size(); }
    offile_off_t avail() override { return good() ? Left() : 0; }
    offile_off_t read(void* buf, offile_off_t buflen) override {
        const offile_off_t count = std::min(avail(), buflen);
        std::memcpy(buf, bytes_->data() + at_, static_cast<std::size_t>(count));
        at_ += static_cast<std::size_t>(count);
        return count;
    }
    offile_off_t skip(offile_off_t skiplen) override {
        const offile_off_t count = std::min(avail(), skiplen);
        at_ += static_cast<std::size_t>(count);
        return count;
    }
    void putback(offile_off_t num) override {
        if (num > static_cast<offile_off_t>(at_))
            status_ = EC_PutbackFailed;
        else
            at_ -= static_cast<std::size_t>(num);
    }

private:
    offile_off_t Left() const { return static_cast<offile_off_t>(bytes_->size() - at_); }

    Bytes bytes_ = std::make_shared<const std::vector<Uint8>>();
    std::size_t at_ = 0;
    OFCondition status_ = EC_Normal;
};

// Where a deferred value's bytes are: the file or the inflated data set, from an offset on.
// The claim is what the element asked the stream to skip (HostInputStream::skip); a value
// that claims more than its source holds opens as a failed stream, so DCMTK, which allocates
// the claimed length once the stream is open, never allocates it (it loads private creators
// while still reading, before CutValuesToTheirSource can shorten them).
class DeferredValue final : public DcmInputStreamFactory {
public:
    DeferredValue(const OFFilename& file, std::uint64_t at, std::uint64_t fileSize)
        : file_(file), at_(at), end_(std::max(at, fileSize)) {}
    DeferredValue(Bytes bytes, std::size_t at) : bytes_(std::move(bytes)), at_(at) {
        end_ = bytes_->size();
    }
    DeferredValue(const DeferredValue& other)
        : DcmInputStreamFactory(other), file_(other.file_), bytes_(other.bytes_), at_(other.at_),
          end_(other.end_), claimed_(std::make_shared<std::uint64_t>(*other.claimed_)) {}

    DcmInputStream* create() const override;
    DcmInputStreamFactory* clone() const override { return new DeferredValue(*this); }
    // DCMTK never asks a factory what it is.
    DcmInputStreamFactoryType ident() const override {
        return bytes_ ? DFT_DcmInputTempFileStreamFactory : DFT_DcmInputFileStreamFactory;
    }

    std::uint64_t Held() const { return end_ - at_; }
    std::weak_ptr<std::uint64_t> Claim() const { return claimed_; }
    // The same bytes for a value of `bytes` bytes.
    DeferredValue* Claiming(std::uint64_t bytes) const {
        auto* copy = new DeferredValue(*this);
        *copy->claimed_ = bytes;
        return copy;
    }

private:
    OFFilename file_;
    Bytes bytes_; // the inflated data set, or null for the file
    std::uint64_t at_;
    std::uint64_t end_;
    std::shared_ptr<std::uint64_t> claimed_ = std::make_shared<std::uint64_t>(0);
};

// The inflated data set from an offset, as a deferred value opens it; or a failed stream.
class InflatedStream final : public DcmInputStream {
public:
    InflatedStream(Bytes bytes, std::size_t at) : DcmInputStream(&producer_) {
        producer_.Serve(std::move(bytes), at);
    }
    explicit InflatedStream(OFCondition failure) : DcmInputStream(&producer_) {
        producer_.Fail(failure);
    }
    DcmInputStreamFactory* newFactory() const override {
        return new DeferredValue(producer_.Held(), producer_.At());
    }

private:
    MemoryProducer producer_;
};

DcmInputStream* DeferredValue::create() const {
    if (*claimed_ > Held())
        return new InflatedStream(EC_InvalidStream);
    if (bytes_)
        return new InflatedStream(bytes_, static_cast<std::size_t>(at_));
    return new DcmInputFileStream(file_, static_cast<offile_off_t>(at_));
}

std::string TagText(const DcmTagKey& tag) {
    char text[16];
    std::snprintf(text, sizeof text, "(%04X,%04X)", tag.getGroup(), tag.getElement());
    return text;
}

} // namespace

// The file until the data set is inflated, the inflated bytes after.
class HostInputStream::Source final : public DcmProducer {
public:
    explicit Source(const OFFilename& file) : file_(file) {}

    DcmFileProducer& File() { return file_; }
    const MemoryProducer* Memory() const { return inMemory_ ? &memory_ : nullptr; }
    void ServeFromMemory(Bytes bytes) {
        memory_.Serve(std::move(bytes), 0);
        inMemory_ = true;
    }

    OFBool good() const override { return Current().good(); }
    OFCondition status() const override { return Current().status(); }
    OFBool eos() override { return Current().eos(); }
    offile_off_t avail() override { return Current().avail(); }
    // At the end of the bytes the rest of what was asked for becomes zeros: DCMTK keeps a value
    // that the end of the file cut short, and its tail would be whatever its buffer held.
    offile_off_t read(void* buf, offile_off_t buflen) override {
        const offile_off_t count = Current().read(buf, buflen);
        if (count >= 0 && count < buflen && Current().eos()) {
            std::memset(static_cast<Uint8*>(buf) + count, 0,
                        static_cast<std::size_t>(buflen - count));
            missing_ += static_cast<std::uint64_t>(buflen - count);
        }
        return count;
    }
    std::uint64_t Missing() const { return missing_; }
    offile_off_t skip(offile_off_t skiplen) override { return Current().skip(skiplen); }
    void putback(offile_off_t num) override { Current().putback(num); }

private:
    DcmProducer& Current() { return inMemory_ ? static_cast<DcmProducer&>(memory_) : file_; }
    const DcmProducer& Current() const {
        return inMemory_ ? static_cast<const DcmProducer&>(memory_) : file_;
    }

    DcmFileProducer file_;
    MemoryProducer memory_;
    bool inMemory_ = false;
    std::uint64_t missing_ = 0;
};

HostInputStream::HostInputStream(const OFFilename& file) : HostInputStream(new Source(file)) {
    file_ = file;
    fileSize_ = source_->good() ? static_cast<std::uint64_t>(source_->avail()) : 0;
}

HostInputStream::HostInputStream(Source* source) : DcmInputStream(source), source_(source) {}

HostInputStream::~HostInputStream() = default;

DcmInputStreamFactory* HostInputStream::newFactory() const {
    const MemoryProducer* memory = source_->Memory();
    // Before anything is inflated the position is the file's.
    auto* value = memory != nullptr
                      ? new DeferredValue(memory->Held(), memory->At())
                      : new DeferredValue(file_, static_cast<std::uint64_t>(tell()), fileSize_);
    lastClaim_ = value->Claim();
    return value;
}

// DCMTK skips a deferred value right after making its factory: the skip is the claim.
offile_off_t HostInputStream::skip(offile_off_t skiplen) {
    if (const auto claim = lastClaim_.lock())
        *claim = static_cast<std::uint64_t>(std::max<offile_off_t>(skiplen, 0));
    lastClaim_.reset();
    return DcmInputStream::skip(skiplen);
}

std::uint64_t HostInputStream::MissingBytes() const {
    return source_->Missing();
}

OFCondition HostInputStream::installCompressionFilter(E_StreamCompression filterType) {
#ifdef WITH_ZLIB
    if (filterType == ESC_zlib && source_->Memory() == nullptr) {
        auto inflated = std::make_shared<std::vector<Uint8>>();
        z_stream stream{};
        // A deflate stream without header, as the transfer syntax has it, unless DCMTK has been
        // told to expect the zlib format.
        const int windowBits = dcmZlibExpectRFC1950Encoding.get() ? MAX_WBITS : -MAX_WBITS;
        if (inflateInit2(&stream, windowBits) != Z_OK)
            return EC_MemoryExhausted;
        constexpr std::size_t kChunk = 1 << 16;
        std::vector<Uint8> input(kChunk);
        for (;;) {
            if (stream.avail_in == 0) {
                const offile_off_t got = source_->File().read(input.data(), kChunk);
                // A file that ends inside its deflate stream ends the data set there, as
                // DCMTK's own filter has it: the elements cut short report it.
                if (got <= 0)
                    break;
                stream.next_in = input.data();
                stream.avail_in = static_cast<uInt>(got);
            }
            const std::size_t before = inflated->size();
            if (before == kMostInflatedBytes) {
                inflateError_ = "the deflated data set inflates to more than " +
                                std::to_string(kMostInflatedBytes >> 20) + " MB";
                break;
            }
            const std::size_t room = std::min(4 * kChunk, kMostInflatedBytes - before);
            try {
                // Doubling, but never past the limit.
                if (before + room > inflated->capacity())
                    inflated->reserve(std::min(std::max(2 * inflated->capacity(), before + room),
                                               kMostInflatedBytes));
                inflated->resize(before + room);
            } catch (const std::bad_alloc&) {
                inflateError_ = "the inflated data set does not fit in memory after " +
                                std::to_string(before >> 20) + " MB";
                break;
            }
            stream.next_out = inflated->data() + before;
            stream.avail_out = static_cast<uInt>(room);
            const int result = inflate(&stream, Z_NO_FLUSH);
            inflated->resize(before + room - stream.avail_out);
            if (result == Z_STREAM_END)
                break;
            if (result != Z_OK && result != Z_BUF_ERROR) {
                inflateError_ = std::string("the deflated data set is damaged after ") +
                                std::to_string(inflated->size()) + " bytes (" +
                                (stream.msg != nullptr ? stream.msg : "inflate failed") + ")";
                break;
            }
        }
        inflateEnd(&stream);
        inflated->shrink_to_fit();
        source_->ServeFromMemory(std::move(inflated));
        return EC_Normal;
    }
#endif
    (void)filterType;
    return EC_UnsupportedEncoding;
}

namespace {

// Cuts the deferred values of one item (and the items below it).
class ValueCutter {
public:
    void Walk(DcmItem& item, E_TransferSyntax xfer) {
        const DcmXfer syntax(xfer);
        DcmStack stack;
        while (item.nextObject(stack, OFTrue).good()) {
            if (!stack.top()->isLeaf())
                continue;
            auto& element = static_cast<DcmElement&>(*stack.top());
            if (element.ident() != EVR_PixelData) {
                Cut(element, syntax.getByteOrder());
                continue;
            }
            auto& pixels = static_cast<DcmPixelData&>(element);
            Cut(pixels, syntax.getPixelDataByteOrder());
            E_TransferSyntax stored = EXS_Unknown;
            const DcmRepresentationParameter* parameter = nullptr;
            pixels.getOriginalRepresentationKey(stored, parameter);
            DcmPixelSequence* fragments = nullptr;
            if (!DcmXfer(stored).isEncapsulated() ||
                pixels.getEncapsulatedRepresentation(stored, parameter, fragments).bad() ||
                fragments == nullptr)
                continue;
            for (unsigned long i = 0; i < fragments->card(); ++i) {
                DcmPixelItem* fragment = nullptr;
                if (fragments->getItem(fragment, i).good() && fragment != nullptr)
                    Cut(*fragment, EBO_LittleEndian);
            }
        }
    }

    std::string Report() const {
        if (cuts_ == 0)
            return {};
        return first_ + (cuts_ > 1 ? " (and " + std::to_string(cuts_ - 1) + " more values cut)"
                                   : std::string());
    }

private:
    void Cut(DcmElement& element, E_ByteOrder order) {
        const DcmInputStreamFactory* source = element.getInputStream();
        if (source == nullptr)
            return;
        const auto* value = dynamic_cast<const DeferredValue*>(source);
        if (value == nullptr)
            return;
        const std::uint64_t held = value->Held();
        const Uint32 claimed = element.getLengthField();
        if (claimed <= held)
            return;
        const auto kept = static_cast<Uint32>(held) & ~Uint32{1};
        element.createValueFromTempFile(value->Claiming(kept), kept, order);
        if (cuts_++ == 0)
            first_ = TagText(element.getTag()) + " claims " + std::to_string(claimed) +
                     " bytes, only " + std::to_string(held) + " follow it: cut to " +
                     std::to_string(kept);
    }

    std::size_t cuts_ = 0;
    std::string first_;
};

} // namespace

std::string CutValuesToTheirSource(DcmFileFormat& file) {
    ValueCutter cutter;
    cutter.Walk(*file.getMetaInfo(), EXS_LittleEndianExplicit);
    cutter.Walk(*file.getDataset(), file.getDataset()->getOriginalXfer());
    return cutter.Report();
}

} // namespace vuveza::host
