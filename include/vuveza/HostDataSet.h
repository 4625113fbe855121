// The host's DICOM data set as the component reads it in place: the data set with its element
// list, the elements with their header (tag object, VR object) and value slot, the value classes
// of ORN_dicom and the storage pool behind large values. A host builds its data sets from these
// declarations and hands the component a pointer to a TanDicomDataSet; the component only reads.
//
// Layout matters: the component walks these objects as they stand in the host's memory, so the
// members named here come first, in this order, and the virtual operations keep their slots as
// Visual C++ lays them out, whatever compiler builds the host (vuveza/DestructorSlot.h). Members
// the component reads use no type of a C++ standard library, whose layouts differ between
// libraries and build modes. Widths are fixed: DICOM's "long" is 32 bits on every target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "vuveza/DestructorSlot.h"

namespace ORN_std {

// Storage of a large value. A value buffer calls only MapRange, ReleaseView and the destructor.
class iMEMORY_POOL {
public:
    // Slot 0: the destructor. Elsewhere than in Visual C++ the C++ destructor follows the last
    // operation, and this slot calls it.
#if VUVEZA_VISUAL_CPP_ABI
    virtual ~iMEMORY_POOL() = default;
#else
    virtual void* ScalarDeletingDestructor(unsigned flags) {
        return vuveza::ScalarDelete(this, flags);
    }
#endif
    // Creates the pool, or resizes it, to `size` bytes under `name`.
    virtual bool CreatePool(std::uint64_t size, const char* name) = 0;
    virtual bool IsUsable() const = 0;
    // A view of `length` bytes from `offset`, or null when the pool cannot map them.
    virtual void* MapRange(std::uint64_t offset, std::uint32_t length) = 0;
    // Unmaps the view `view` points at (if any) and sets it to null.
    virtual iMEMORY_POOL& UnmapView(void*& view) = 0;
    // The same as UnmapView; the one value buffers call.
    virtual iMEMORY_POOL& ReleaseView(void*& view) = 0;
    virtual std::uint64_t GetPoolSize() const = 0;
    virtual const char* GetLastErrorText() const = 0;
#if !VUVEZA_VISUAL_CPP_ABI
    virtual ~iMEMORY_POOL() = default;
#endif
};

} // namespace ORN_std

namespace ORN_dicom {

// DICOM's 32-bit integers (UL, SL). The value classes over them are told apart by name, and
// Windows hosts name them `unsigned long` and `long`, which are 32 bits there.
#if defined(_WIN32)
using DicomULong = unsigned long;
using DicomLong = long;
#else
using DicomULong = std::uint32_t;
using DicomLong = std::int32_t;
#endif
static_assert(sizeof(DicomULong) == 4 && sizeof(DicomLong) == 4);

// A value of this length or more lives in a storage pool and is mapped piece by piece.
inline constexpr std::uint32_t kLargeValueLength = 0x10000;
// GetRange's length for "up to the end of the value".
inline constexpr std::uint32_t kWholeValue = 0xFFFFFFFFu;

// OnChange: an object and one of its member functions, bound; empty when `call` is null.
struct TanLengthCallback {
    void* object = nullptr;
    void (*call)(void* object, std::uint32_t newLength) = nullptr;

    template <class Object, void (Object::*Member)(std::uint32_t)>
    static TanLengthCallback Bind(Object* target) {
        return {target, [](void* self, std::uint32_t length) {
                    (static_cast<Object*>(self)->*Member)(length);
                }};
    }
    explicit operator bool() const { return call != nullptr; }
    void operator()(std::uint32_t newLength) const {
        if (call != nullptr)
            call(object, newLength);
    }
};

// Every value: two virtual operations, the destructor (slot 0) and GetLength (slot 1).
// Elsewhere than in Visual C++ the C++ destructor follows GetLength, and slot 0 calls it.
class TanValueBasis {
public:
    TanValueBasis() = default;
    TanValueBasis(const TanValueBasis&) = delete;
    TanValueBasis& operator=(const TanValueBasis&) = delete;
#if VUVEZA_VISUAL_CPP_ABI
    virtual ~TanValueBasis() {
        delete[] hostBuffer;
    }
#else
    virtual void* ScalarDeletingDestructor(unsigned flags) {
        return vuveza::ScalarDelete(this, flags);
    }
#endif
    virtual std::uint32_t GetLength() const = 0;
#if !VUVEZA_VISUAL_CPP_ABI
    virtual ~TanValueBasis() {
        delete[] hostBuffer;
    }
#endif

    TanLengthCallback OnChange;
    bool modified = false;
    // The host library's own scratch bytes; the component never reads them.
    std::uint8_t* hostBuffer = nullptr;
    std::uint32_t hostBufferSize = 0;
};

// The value as one run of bytes: a heap block for a small value, pooled views for a large one.
class TanValueBuffer : public TanValueBasis {
public:
    TanValueBuffer() = default;
    // A small value owning a copy of `bytes`; a large length needs AdoptPool instead.
    TanValueBuffer(const void* bytes, std::uint32_t byteCount) { AssignSmall(bytes, byteCount); }
    ~TanValueBuffer() override { Release(); }

    std::uint32_t GetLength() const override { return length; }

    // The bytes [offset, offset + count), count being `requested` or, for kWholeValue, the rest
    // of the value; null for an empty or unmapped value and for a range outside it. The pointer
    // stays valid until the next GetRange on this value, which may map another view.
    const std::uint8_t* GetRange(std::uint32_t offset, std::uint32_t requested) {
        if (data == nullptr || length == 0 || offset >= length)
            return nullptr;
        const std::uint32_t available = length - offset; // no wrap: offset < length
        if (requested != kWholeValue && requested > available)
            return nullptr;
        if (length < kLargeValueLength)
            return data + offset;
        if (pool == nullptr)
            return nullptr;
        void* view = data;
        pool->ReleaseView(view);
        data = nullptr;
        const std::uint32_t count = requested < available ? requested : available;
        data = static_cast<std::uint8_t*>(pool->MapRange(offset, count));
        return data;
    }

    // Host side: replace the value by a small owned copy of `bytes` (below kLargeValueLength).
    void AssignSmall(const void* bytes, std::uint32_t byteCount) {
        Release();
        if (byteCount >= kLargeValueLength)
            throw std::length_error("TanValueBuffer::AssignSmall(...) value too large");
        if (byteCount != 0) {
            data = new std::uint8_t[byteCount];
            std::memcpy(data, bytes, byteCount);
        }
        length = byteCount;
        modified = true;
        OnChange(length);
    }
    // Host side: a large value of `byteCount` bytes in `storage`, which the value now owns;
    // `firstView` is what is mapped at the start (may be null).
    void AdoptPool(ORN_std::iMEMORY_POOL* storage, std::uint32_t byteCount, void* firstView) {
        if (byteCount < kLargeValueLength)
            throw std::length_error("TanValueBuffer::AdoptPool(...) value too small");
        Release();
        pool = storage;
        length = byteCount;
        data = static_cast<std::uint8_t*>(firstView);
        modified = true;
        OnChange(length);
    }

    std::uint32_t length = 0;
    std::uint8_t* data = nullptr;
    ORN_std::iMEMORY_POOL* pool = nullptr;

private:
    void Release() {
        if (length < kLargeValueLength && pool == nullptr) {
            delete[] data;
        } else if (pool != nullptr && data != nullptr) {
            void* view = data;
            pool->ReleaseView(view);
        }
        data = nullptr;
        delete pool;
        pool = nullptr;
        length = 0;
    }
};

// Character data exactly as stored: any character set, any padding.
class TanCharArray : public TanValueBuffer {
public:
    using TanValueBuffer::TanValueBuffer;
};

// Byte-order codecs: T from its stored bytes.
template <typename T> struct TanLEV {
    static T Decode(const std::uint8_t* bytes) {
        T value;
        std::memcpy(&value, bytes, sizeof(T)); // both targets are little-endian
        return value;
    }
    static void Encode(T value, std::uint8_t* bytes) { std::memcpy(bytes, &value, sizeof(T)); }
};

template <typename T> struct TanBEV {
    static T Decode(const std::uint8_t* bytes) {
        std::uint8_t reversed[sizeof(T)];
        for (std::size_t i = 0; i < sizeof(T); ++i)
            reversed[i] = bytes[sizeof(T) - 1 - i];
        return TanLEV<T>::Decode(reversed);
    }
    static void Encode(T value, std::uint8_t* bytes) {
        std::uint8_t little[sizeof(T)];
        TanLEV<T>::Encode(value, little);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = little[sizeof(T) - 1 - i];
    }
};

// An array of T stored little-endian in a value buffer; element i at byte i * sizeof(T).
template <typename T, template <typename> class E> class TanCVArray : public TanValueBuffer {
public:
    using TanValueBuffer::TanValueBuffer;
    std::uint32_t Count() const { return length / sizeof(T); }
};

// One value field of exactly sizeof(T) bytes, stored in byte order E.
template <typename T, template <typename> class E> struct TanVF {
    std::uint8_t bytes[sizeof(T)];

    T Get() const { return E<T>::Decode(bytes); }
    static TanVF FromStored(const void* stored) {
        TanVF field;
        std::memcpy(field.bytes, stored, sizeof(T));
        return field;
    }
};

// A value set's fields: begin, end and end of storage, the three pointers a vector holds in a
// release build of every common C++ library; written out because a debug build of Visual C++'s
// vector puts a fourth pointer first.
template <typename Field> struct TanFieldArray {
    Field* begin = nullptr;
    Field* end = nullptr;
    Field* capacity = nullptr;

    std::size_t Count() const { return static_cast<std::size_t>(end - begin); }

    // Host side: room for exactly `count` fields, none of them set yet.
    void Allocate(std::size_t count) {
        Release();
        if (count != 0) {
            begin = end = new Field[count];
            capacity = begin + count;
        }
    }
    void Append(const Field& field) {
        if (end == capacity)
            throw std::length_error("TanFieldArray::Append(...) no room");
        *end++ = field;
    }
    void Clear() { end = begin; }
    void Release() {
        delete[] begin;
        begin = end = capacity = nullptr;
    }
};

// Numbers, one field per value, in value order.
template <typename T, template <typename> class E> class TanValueSet : public TanValueBasis {
public:
    TanValueSet() = default;
    // Host side: `count` fields from stored bytes (count * sizeof(T) of them).
    TanValueSet(const void* stored, std::size_t count) {
        fields.Allocate(count);
        const auto* bytes = static_cast<const std::uint8_t*>(stored);
        for (std::size_t i = 0; i < count; ++i)
            fields.Append(TanVF<T, E>::FromStored(bytes + i * sizeof(T)));
    }
    ~TanValueSet() override {
        fields.Clear();
        modified = true;
        OnChange(0);
        fields.Release();
    }
    std::uint32_t GetLength() const override {
        return static_cast<std::uint32_t>(fields.Count() * sizeof(T));
    }

    std::size_t Count() const { return fields.Count(); }
    const TanVF<T, E>& Field(std::size_t i) const {
        if (i >= fields.Count())
            throw std::out_of_range("vector");
        return fields.begin[i];
    }
    T Value(std::size_t i) const { return Field(i).Get(); }

    TanFieldArray<TanVF<T, E>> fields;
};

// A value set of the numeric VRs; nothing of its own.
template <typename T, template <typename> class E> class TanCVSingle : public TanValueSet<T, E> {
public:
    using TanValueSet<T, E>::TanValueSet;
};

// ---- The data set around the values. The names are this host library's; the component
// relies only on the members and virtual slots marked below.

// The tag object: GetTag is the third slot; the two before it are the host library's.
class TanDicomTag {
public:
    explicit TanDicomTag(std::uint32_t tag) : tag_(tag) {}
    TanDicomTag(const TanDicomTag&) = delete;
    TanDicomTag& operator=(const TanDicomTag&) = delete;
    virtual std::uint16_t GetGroup() const { return static_cast<std::uint16_t>(tag_ >> 16); }
    virtual std::uint16_t GetElementNumber() const { return static_cast<std::uint16_t>(tag_); }
    // Group in the high 16 bits, element number in the low 16.
    virtual std::uint32_t GetTag() const { return tag_; }
    virtual ~TanDicomTag() = default;

private:
    std::uint32_t tag_;
};

// The VR object: GetVR is the first slot. First VR character in the low byte (DA is 0x4144).
class TanDicomVR {
public:
    explicit TanDicomVR(std::uint16_t vr) : vr_(vr) {}
    TanDicomVR(const TanDicomVR&) = delete;
    TanDicomVR& operator=(const TanDicomVR&) = delete;
    virtual std::uint16_t GetVR() const { return vr_; }
    virtual ~TanDicomVR() = default;

    static constexpr std::uint16_t Code(char first, char second) {
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(first) |
                                          (static_cast<std::uint8_t>(second) << 8));
    }

private:
    std::uint16_t vr_;
};

struct TanDicomElementHeader {
    TanDicomTag* tag;
    TanDicomVR* vr; // follows the tag object pointer
};

// Where an element's value object lives; null when the element has none.
struct TanDicomValueSlot {
    TanValueBasis* value;
};

struct TanDicomElement {
    TanDicomElementHeader* header;
    TanDicomValueSlot* slot; // follows the header pointer
};

// The element pointers, contiguous, in ascending tag order (begin and end pointers first).
struct TanDicomElementList {
    TanDicomElement** begin = nullptr;
    TanDicomElement** end = nullptr;
    TanDicomElement** capacity = nullptr;

    std::size_t Count() const { return static_cast<std::size_t>(end - begin); }

    // Host side: append one pointer (the list stores pointers, the host owns the elements).
    void Append(TanDicomElement* element) {
        if (end == capacity) {
            const std::size_t count = Count();
            const std::size_t grown = count == 0 ? 16 : count * 2;
            auto** storage = new TanDicomElement*[grown];
            for (std::size_t i = 0; i < count; ++i)
                storage[i] = begin[i];
            delete[] begin;
            begin = storage;
            end = storage + count;
            capacity = storage + grown;
        }
        *end++ = element;
    }
    void Clear() {
        delete[] begin;
        begin = end = capacity = nullptr;
    }
};

// What a host hands to Initialize (as void*): the element list is held by value.
struct TanDicomDataSet {
    TanDicomElementList elements;
};

} // namespace ORN_dicom
