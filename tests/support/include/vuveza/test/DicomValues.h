// Values of data elements as host libraries make them, for tests and benchmarks: characters,
// numbers in either byte order, and large values whose bytes stay in a storage pool that
// records every mapping, so a test sees that they are read piece by piece.
#pragma once

#include "vuveza/HostDataSet.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vuveza::test {

// A pool over bytes in memory; each MapRange hands out a fresh copy of the range.
class RecordingPool final : public ORN_std::iMEMORY_POOL {
public:
    explicit RecordingPool(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    ~RecordingPool() override {
        for (auto* view : live_)
            delete[] view;
    }
    bool CreatePool(std::uint64_t, const char*) override { return false; }
    bool IsUsable() const override { return true; }
    void* MapRange(std::uint64_t offset, std::uint32_t length) override {
        maps.emplace_back(offset, length);
        if (failMapping || offset > bytes_.size() || length > bytes_.size() - offset)
            return nullptr;
        auto* view = new std::uint8_t[length == 0 ? 1 : length];
        std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(offset),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(offset + length), view);
        live_.insert(view);
        return view;
    }
    iMEMORY_POOL& UnmapView(void*& view) override {
        auto found = live_.find(static_cast<std::uint8_t*>(view));
        if (found != live_.end()) {
            delete[] * found;
            live_.erase(found);
            ++releases;
        }
        view = nullptr;
        return *this;
    }
    iMEMORY_POOL& ReleaseView(void*& view) override { return UnmapView(view); }
    std::uint64_t GetPoolSize() const override { return bytes_.size(); }
    const char* GetLastErrorText() const override { return ""; }

    std::size_t LiveViews() const { return live_.size(); }

    std::vector<std::pair<std::uint64_t, std::uint32_t>> maps;
    int releases = 0;
    bool failMapping = false;

private:
    std::vector<std::uint8_t> bytes_;
    std::set<std::uint8_t*> live_;
};

// A large value whose bytes live in a RecordingPool; `pool` stays valid while the value lives.
template <class Buffer = ORN_dicom::TanCharArray>
std::unique_ptr<Buffer> PooledValue(const std::vector<std::uint8_t>& bytes, RecordingPool*& pool,
                                    bool mapFirstView = true) {
    auto value = std::make_unique<Buffer>();
    pool = new RecordingPool(bytes);
    void* first = mapFirstView ? pool->MapRange(0, 1) : nullptr;
    pool->maps.clear();
    value->AdoptPool(pool, static_cast<std::uint32_t>(bytes.size()), first);
    return value;
}

template <class Buffer = ORN_dicom::TanCharArray>
std::unique_ptr<Buffer> BytesValue(const std::string& bytes) {
    return std::make_unique<Buffer>(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Numbers stored in byte order E, as a host library reads them from a file.
template <typename T, template <typename> class E, class Set = ORN_dicom::TanCVSingle<T, E>>
std::unique_ptr<Set> NumbersValue(const std::vector<T>& numbers) {
    std::vector<std::uint8_t> stored(numbers.size() * sizeof(T));
    for (std::size_t i = 0; i < numbers.size(); ++i)
        E<T>::Encode(numbers[i], stored.data() + i * sizeof(T));
    return std::make_unique<Set>(stored.data(), numbers.size());
}

template <typename T>
std::unique_ptr<ORN_dicom::TanCVArray<T, ORN_dicom::TanLEV>>
ArrayValue(const std::vector<T>& numbers) {
    std::vector<std::uint8_t> stored(numbers.size() * sizeof(T));
    for (std::size_t i = 0; i < numbers.size(); ++i)
        ORN_dicom::TanLEV<T>::Encode(numbers[i], stored.data() + i * sizeof(T));
    return std::make_unique<ORN_dicom::TanCVArray<T, ORN_dicom::TanLEV>>(
        stored.data(), static_cast<std::uint32_t>(stored.size()));
}

inline std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

} // namespace vuveza::test
