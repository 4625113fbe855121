// The Visual C++ host's DICOM library: values made from stored bytes, large values in a pool of
// its own, and the data set that holds them in tag order.
#pragma once

#include "HostDeclarations.h"

constexpr unsigned long kLargeValueLength = 0x10000;

// A large value's storage. Every view it maps is a block of its own, freed when released, so
// a view the component forgets to release shows as a live view.
class MemoryPool final : public ORN_std::iMEMORY_POOL {
public:
    MemoryPool(const void* bytes, unsigned long length)
        : bytes_(new unsigned char[length]), length_(length) {
        memcpy(bytes_, bytes, length);
    }
    ~MemoryPool() override { delete[] bytes_; }
    bool CreatePool(unsigned long long, const char*) override { return false; }
    bool IsUsable() const override { return true; }
    void* MapRange(unsigned long long offset, unsigned long length) override {
        if (offset > length_ || length > length_ - offset)
            return nullptr;
        auto* view = new unsigned char[length != 0 ? length : 1];
        memcpy(view, bytes_ + offset, length);
        ++mapped;
        ++live;
        return view;
    }
    iMEMORY_POOL& UnmapView(void*& view) override {
        if (view != nullptr) {
            delete[] static_cast<unsigned char*>(view);
            --live;
        }
        view = nullptr;
        return *this;
    }
    iMEMORY_POOL& ReleaseView(void*& view) override { return UnmapView(view); }
    unsigned long long GetPoolSize() const override { return length_; }
    const char* GetLastErrorText() const override { return ""; }

    int mapped = 0;
    int live = 0;

private:
    unsigned char* bytes_;
    unsigned long length_;
};

// A small value owns a copy of its bytes; a large one lives in a pool, with a view of its first
// bytes mapped, as a host maps it on reading (a large value without a view reads as empty).
inline void FillBuffer(ORN_dicom::TanValueBuffer& value, const void* bytes, unsigned long length) {
    value.length = length;
    if (length >= kLargeValueLength) {
        value.pool = new MemoryPool(bytes, length);
        value.data = static_cast<unsigned char*>(value.pool->MapRange(0, 4096));
    } else if (length != 0) {
        value.data = new unsigned char[length];
        memcpy(value.data, bytes, length);
    }
}

template <class Value> Value* MakeBuffer(const void* bytes, unsigned long length) {
    auto* value = new Value;
    FillBuffer(*value, bytes, length);
    return value;
}

template <class Set> Set* MakeFields(const void* stored, unsigned long count, unsigned fieldSize) {
    auto* value = new Set;
    if (count != 0) {
        using Field = decltype(value->fields.begin);
        value->fields.begin = reinterpret_cast<Field>(new unsigned char[count * fieldSize]);
        memcpy(value->fields.begin, stored, count * fieldSize);
        value->fields.end = value->fields.capacity = value->fields.begin + count;
    }
    return value;
}

template <typename T, template <typename> class E>
ORN_dicom::TanCVSingle<T, E>* MakeNumbers(const void* stored, unsigned long count) {
    return MakeFields<ORN_dicom::TanCVSingle<T, E>>(stored, count, sizeof(T));
}

// Elements in the order they are added, which must be ascending tag order.
class HostDataSet {
public:
    HostDataSet() = default;
    HostDataSet(const HostDataSet&) = delete;
    HostDataSet& operator=(const HostDataSet&) = delete;
    ~HostDataSet() {
        for (ORN_dicom::DicomElement** at = set_.begin; at != set_.end; ++at) {
            ORN_dicom::DicomElement* element = *at;
            delete element->slot->value;
            delete element->slot;
            delete element->header->tag;
            delete element->header->vr;
            delete element->header;
            delete element;
        }
        delete[] set_.begin;
    }

    void Add(unsigned long tag, const char* vr, ORN_dicom::TanValueBasis* value) {
        if (set_.end == set_.capacity) {
            const long count = set_.end - set_.begin;
            const long grown = count == 0 ? 32 : count * 2;
            auto** storage = new ORN_dicom::DicomElement*[grown];
            for (long i = 0; i < count; ++i)
                storage[i] = set_.begin[i];
            delete[] set_.begin;
            set_.begin = storage;
            set_.end = storage + count;
            set_.capacity = storage + grown;
        }
        const auto code = static_cast<unsigned short>(static_cast<unsigned char>(vr[0]) |
                                                      static_cast<unsigned char>(vr[1]) << 8);
        *set_.end++ = new ORN_dicom::DicomElement{
            new ORN_dicom::DicomElementHeader{new ORN_dicom::DicomTag(tag),
                                              new ORN_dicom::DicomVR(code)},
            new ORN_dicom::DicomValueSlot{value}};
    }
    void* InitializeArgument() { return &set_; }

private:
    ORN_dicom::DicomDataSet set_;
};

// Made in UnrecordedValue.cpp, which is built without type information.
ORN_dicom::TanValueBasis* MakeUnrecordedCharacters(const char* text);
