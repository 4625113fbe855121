// One COM reference, released when its holder goes: how the hosts, tests and fuzz targets keep
// every interface a COM call hands them (the component's objects, class factories, WIC's).
#pragma once

#include <utility>

namespace vuveza::platform {

template <typename Interface> class ComRef {
public:
    ComRef() = default;
    // Takes over the reference the caller holds.
    explicit ComRef(Interface* object) : object_(object) {}
    ~ComRef() { Reset(); }
    ComRef(ComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other) {
            Reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    Interface* operator->() const { return object_; }
    Interface* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Where a COM call puts the interface it hands out; what was held is released first.
    Interface** put() {
        Reset();
        return &object_;
    }

private:
    void Reset() {
        if (object_ != nullptr)
            object_->Release();
        object_ = nullptr;
    }

    Interface* object_ = nullptr;
};

} // namespace vuveza::platform
