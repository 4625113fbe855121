// Builds the host objects from a DCMTK data set. Small values are copied; large ones stay in
// the file behind a pool whose views are read with DcmElement::getPartialValue.
#include "host/dataset/HostDataSetBuilder.h"

#include "BoundedRead.h"
#include "DataSetStart.h"
#include "DicomFileName.h"
#include "FrameElements.h"
#include "HostElementsBuilder.h"
#include "NestingDepth.h"
#include "platform/utf8_path.h"

#include <dcmtk/dcmdata/dcfcache.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/oflog/oflog.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>

namespace vuveza::host {

namespace {

using namespace ORN_dicom;

// Values longer than this stay in the file when DCMTK reads it; one byte below the pool limit.
constexpr Uint32 kLoadedValueLimit = kLargeValueLength - 1;

// A large value's storage: views of the element's bytes, read from the file on demand.
class ElementPool final : public ORN_std::iMEMORY_POOL {
public:
    ElementPool(DcmElement& element, E_ByteOrder order, std::uint32_t size,
                HostDataSet::PoolUse& use)
        : element_(element), order_(order), size_(size), use_(use) {}
    ~ElementPool() override {
        for (std::uint8_t* view : views_)
            delete[] view;
        use_.liveViews -= static_cast<std::uint32_t>(views_.size());
    }

    bool CreatePool(std::uint64_t, const char*) override {
        error_ = "a file's pool cannot be resized";
        return false;
    }
    bool IsUsable() const override { return true; }
    void* MapRange(std::uint64_t offset, std::uint32_t length) override {
        ++use_.mapCalls;
        if (length == 0 || offset >= size_ || length > size_ - offset) {
            error_ = "range outside the value";
            return nullptr;
        }
        auto* view = new std::uint8_t[length];
        const OFCondition status =
            element_.getPartialValue(view, static_cast<Uint32>(offset), length, &cache_, order_);
        if (status.bad()) {
            delete[] view;
            error_ = status.text();
            return nullptr;
        }
        views_.insert(view);
        ++use_.liveViews;
        if (length > use_.largestView)
            use_.largestView = length;
        return view;
    }
    iMEMORY_POOL& UnmapView(void*& view) override {
        auto found = views_.find(static_cast<std::uint8_t*>(view));
        if (found != views_.end()) {
            delete[] * found;
            views_.erase(found);
            --use_.liveViews;
        }
        view = nullptr;
        return *this;
    }
    iMEMORY_POOL& ReleaseView(void*& view) override { return UnmapView(view); }
    std::uint64_t GetPoolSize() const override { return size_; }
    const char* GetLastErrorText() const override { return error_.c_str(); }

private:
    DcmElement& element_;
    E_ByteOrder order_;
    std::uint32_t size_;
    HostDataSet::PoolUse& use_;
    DcmFileCache cache_;
    std::set<std::uint8_t*> views_;
    std::string error_;
};

enum class ValueKind { Characters, Bytes, Words, LongWords, None };

// Each host data set owns the DCMTK file and everything built from it.
class DcmtkHostDataSet final : public HostDataSet {
public:
    ~DcmtkHostDataSet() override {
        // Values before the file they may still read from.
        values_.clear();
        dataSet_.elements.Clear();
    }

    TanDicomDataSet& DataSet() override { return dataSet_; }
    DcmDataset& DicomDataset() override { return *file_.getDataset(); }
    bool IsBigEndian() const override { return bigEndian_; }
    PoolUse PoolStatistics() const override { return use_; }
    const FrameSource& Frame() const override { return frame_; }
    const std::string& ReadErrors() const override { return readErrors_; }
    std::uint64_t MissingBytes() const override { return missingBytes_; }
    std::string AssumedTransferSyntax() const override { return AssumedSyntaxLine(start_); }
    const std::string& TransferSyntaxUid() const override { return transferSyntax_; }
    DcmElement* Find(std::uint32_t tag) const override {
        const DcmTagKey key(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF));
        const auto found = std::lower_bound(
            shown_.begin(), shown_.end(), key,
            [](const DcmElement* element, const DcmTagKey& k) { return element->getTag() < k; });
        return found != shown_.end() && (*found)->getTag() == key ? *found : nullptr;
    }

    bool Load(const std::string& path, long frame, std::string& error) {
        // Finding the data set and walking its nesting read the same bytes: one window of them.
        FileBytes bytes(path);
        const std::optional<DataSetStart> start = FindDataSetStart(bytes);
        start_ = start.value_or(DataSetStart{});
        // DCMTK's parser recurses per level: a file nested too deep is never given to it. A file
        // that ends within its meta information holds no sequence to check.
        if (const std::string deep = start ? CheckNesting(bytes, *start) : ""; !deep.empty()) {
            error = path + ": not read: " + deep;
            return false;
        }
        const std::string strict = Read(path);
        if (!strict.empty()) {
            // Only a file that announces itself (preamble, "DICM", meta information) is read
            // again: recovering from parse errors makes elements out of any bytes.
            std::string cuts;
            if (file_.getMetaInfo()->card() == 0 ||
                (!ReadTolerantly(path, cuts) && file_.getDataset()->card() == 0)) {
                error = path + ": not a readable DICOM file (" + strict + ")";
                return false;
            }
            readErrors_ = cuts.empty() ? strict : strict + "; " + cuts;
        }
        OFString uid;
        if (file_.getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, uid).good())
            transferSyntax_ = uid.c_str();
        DcmDataset& dataset = *file_.getDataset();
        if (dataset.card() == 0) {
            error = path + ": not a DICOM file (no data elements)";
            return false;
        }
        bigEndian_ = DcmXfer(dataset.getOriginalXfer()).getByteOrder() == EBO_BigEndian;
        FrameElements selection = SelectFrameElements(dataset, frame);
        frame_ = {frame, selection.fromGroups, std::move(selection.fallback)};
        shown_ = std::move(selection.elements);
        AddHostElements(dataset, transferSyntax_, frame, shown_, made_);
        for (DcmElement* element : shown_) {
            if (!AddElement(*element, error)) {
                error = path + ": " + error;
                return false;
            }
        }
        return true;
    }

private:
    // Reads the file into file_: "" or why the read failed. A deflated data set whose stream
    // is damaged counts as failed even when its elements end before the damage. A data set whose
    // transfer syntax the file leaves out is read in the one its first headers tell
    // (DataSetStart.h), after the meta information.
    std::string Read(const std::string& path) {
        HostInputStream stream(DicomFileName(path));
        OFCondition status = stream.status();
        if (status.good()) {
            file_.clear();
            file_.transferInit();
            if (start_.assumed.empty()) {
                status = file_.read(stream, EXS_Unknown, EGL_noChange, kLoadedValueLimit);
            } else {
                status =
                    file_.getMetaInfo()->read(stream, EXS_Unknown, EGL_noChange, kLoadedValueLimit);
                if (status.good())
                    status =
                        file_.getDataset()->read(stream, DcmXfer(start_.assumed.c_str()).getXfer(),
                                                 EGL_noChange, kLoadedValueLimit);
            }
            file_.transferEnd();
        }
        std::string problems = status.bad() ? status.text() : "";
        const auto add = [&problems](const std::string& problem) {
            problems += (problems.empty() ? "" : "; ") + problem;
        };
        if (!stream.InflateError().empty())
            add(stream.InflateError());
        missingBytes_ = stream.MissingBytes();
        if (missingBytes_ != 0)
            add("the data ends " + std::to_string(missingBytes_) +
                " bytes short of the value it is in: they read as zeros");
        return problems;
    }

    // The process-wide switches are set for this one read; a worker reads one file at a time.
    // Some writers store the data set in implicit VR under an explicit transfer syntax: a
    // "VR" that is no VR is then read as the start of an implicit element, not as garbage.
    // Values kept with a claim past the end of the file are cut to what it holds (`cuts` says
    // which); the strict read fails on those.
    bool ReadTolerantly(const std::string& path, std::string& cuts) {
        dcmIgnoreParsingErrors.set(OFTrue);
        dcmAcceptUnexpectedImplicitEncoding.set(OFTrue);
        const bool read = Read(path).empty();
        dcmAcceptUnexpectedImplicitEncoding.set(OFFalse);
        dcmIgnoreParsingErrors.set(OFFalse);
        cuts = CutValuesToTheirSource(file_);
        return read;
    }

    bool AddElement(DcmElement& element, std::string& error) {
        const DcmTagKey key = element.getTag();
        const std::string vrName = DcmVR(element.getVR()).getValidVRName();
        const std::uint16_t vr = vrName.size() >= 2 ? TanDicomVR::Code(vrName[0], vrName[1]) : 0;
        TanValueBasis* value = nullptr;
        if (!MakeValue(element, vrName, value, error))
            return false;
        tags_.push_back(std::make_unique<TanDicomTag>(
            (static_cast<std::uint32_t>(key.getGroup()) << 16) | key.getElement()));
        vrs_.push_back(std::make_unique<TanDicomVR>(vr));
        headers_.push_back(std::make_unique<TanDicomElementHeader>(
            TanDicomElementHeader{tags_.back().get(), vrs_.back().get()}));
        slots_.push_back(std::make_unique<TanDicomValueSlot>(TanDicomValueSlot{value}));
        elements_.push_back(std::make_unique<TanDicomElement>(
            TanDicomElement{headers_.back().get(), slots_.back().get()}));
        dataSet_.elements.Append(elements_.back().get());
        return true;
    }

    static ValueKind BufferKind(const std::string& vr) {
        if (vr == "SQ")
            return ValueKind::None;
        if (vr == "OB" || vr == "UN" || vr == "OD" || vr == "OV" || vr == "SV" || vr == "UV")
            return ValueKind::Bytes;
        if (vr == "OW")
            return ValueKind::Words;
        if (vr == "OL" || vr == "OF")
            return ValueKind::LongWords;
        return ValueKind::Characters;
    }

    template <typename T>
    bool MakeNumbers(DcmElement& element, std::uint32_t length, TanValueBasis*& value,
                     std::string& error) {
        const std::uint32_t count = length / sizeof(T);
        std::vector<std::uint8_t> bytes(count * sizeof(T));
        if (!bytes.empty() && !Read(element, bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                    bigEndian_ ? EBO_BigEndian : EBO_LittleEndian, error))
            return false;
        if (bigEndian_)
            value = Keep(std::make_unique<TanCVSingle<T, TanBEV>>(bytes.data(), count));
        else
            value = Keep(std::make_unique<TanCVSingle<T, TanLEV>>(bytes.data(), count));
        return true;
    }

    bool MakeValue(DcmElement& element, const std::string& vr, TanValueBasis*& value,
                   std::string& error) {
        const Uint32 length = element.getLengthField();
        if (vr == "US" || vr == "AT")
            return MakeNumbers<std::uint16_t>(element, length, value, error);
        if (vr == "SS")
            return MakeNumbers<std::int16_t>(element, length, value, error);
        if (vr == "UL")
            return MakeNumbers<DicomULong>(element, length, value, error);
        if (vr == "SL")
            return MakeNumbers<DicomLong>(element, length, value, error);
        if (vr == "FL")
            return MakeNumbers<float>(element, length, value, error);
        if (vr == "FD")
            return MakeNumbers<double>(element, length, value, error);
        const ValueKind kind = BufferKind(vr);
        // Sequences and encapsulated pixel data have no single run of bytes.
        if (kind == ValueKind::None || length == DCM_UndefinedLength)
            return true;
        std::unique_ptr<TanValueBuffer> buffer;
        switch (kind) {
        case ValueKind::Characters:
            buffer = std::make_unique<TanCharArray>();
            break;
        case ValueKind::Bytes:
            buffer = std::make_unique<TanCVArray<std::uint8_t, TanLEV>>();
            break;
        case ValueKind::Words:
            buffer = std::make_unique<TanCVArray<std::uint16_t, TanLEV>>();
            break;
        default:
            buffer = std::make_unique<TanCVArray<DicomULong, TanLEV>>();
            break;
        }
        if (length >= kLargeValueLength) {
            buffer->AdoptPool(new ElementPool(element, EBO_LittleEndian, length, use_), length,
                              nullptr);
            // The first view: the value's first bytes, as a host maps them on reading.
            void* first = buffer->pool->MapRange(0, 1);
            buffer->data = static_cast<std::uint8_t*>(first);
        } else if (length != 0) {
            std::vector<std::uint8_t> bytes(length);
            if (!Read(element, bytes.data(), length, EBO_LittleEndian, error))
                return false;
            buffer->AssignSmall(bytes.data(), length);
        }
        value = Keep(std::move(buffer));
        return true;
    }

    static bool Read(DcmElement& element, std::uint8_t* into, std::uint32_t count,
                     E_ByteOrder order, std::string& error) {
        const OFCondition status = element.getPartialValue(into, 0, count, nullptr, order);
        if (status.good())
            return true;
        const DcmTagKey key = element.getTag();
        char tag[16];
        std::snprintf(tag, sizeof tag, "(%04X,%04X)", key.getGroup(), key.getElement());
        error = std::string("value of ") + tag + " unreadable (" + status.text() + ")";
        return false;
    }

    TanValueBasis* Keep(std::unique_ptr<TanValueBasis> value) {
        values_.push_back(std::move(value));
        return values_.back().get();
    }

    DcmFileFormat file_;
    FrameSource frame_;
    // What the component sees, in tag order: owned by file_, or the host's own in made_.
    std::vector<DcmElement*> shown_;
    std::vector<std::unique_ptr<DcmElement>> made_;
    bool bigEndian_ = false;
    std::string readErrors_;
    std::uint64_t missingBytes_ = 0;
    DataSetStart start_;
    std::string transferSyntax_;
    PoolUse use_;
    TanDicomDataSet dataSet_;
    std::vector<std::unique_ptr<TanDicomTag>> tags_;
    std::vector<std::unique_ptr<TanDicomVR>> vrs_;
    std::vector<std::unique_ptr<TanDicomElementHeader>> headers_;
    std::vector<std::unique_ptr<TanDicomValueSlot>> slots_;
    std::vector<std::unique_ptr<TanDicomElement>> elements_;
    std::vector<std::unique_ptr<TanValueBasis>> values_;
};

} // namespace

std::unique_ptr<HostDataSet> LoadHostDataSet(const std::string& path, std::string* error,
                                             long frame) {
    // Problems reach the caller as one line in *error, not as DCMTK's own log on stderr.
    static const bool configured = [] {
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        dcmEnableUnknownVRConversion.set(OFTrue);
        return true;
    }();
    (void)configured;
    std::string reason;
    std::ifstream probe(platform::PathFromUtf8(path), std::ios::binary);
    if (!probe) {
        reason = path + ": cannot open (" + std::strerror(errno) + ")";
    } else {
        probe.close();
        auto dataSet = std::make_unique<DcmtkHostDataSet>();
        if (dataSet->Load(path, frame, reason))
            return dataSet;
    }
    if (error != nullptr)
        *error = reason;
    return nullptr;
}

} // namespace vuveza::host
