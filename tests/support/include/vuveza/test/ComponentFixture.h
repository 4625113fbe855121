// Loads the shipped component library by its path, as a viewer does, and hands out Info
// objects through its class factory.
#pragma once

#include "platform/com_ref.h"
#include "platform/component_library.h"
#include "vuveza/VisualDicomInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vuveza::test {

using platform::ComRef;

inline vuveza::platform::ComponentLibrary& Component() {
    static std::unique_ptr<vuveza::platform::ComponentLibrary> library = [] {
        std::string error;
        auto opened = vuveza::platform::ComponentLibrary::Open(VUVEZA_COMPONENT_PATH, &error);
        if (!opened) {
            ADD_FAILURE() << error;
            std::abort();
        }
        return opened;
    }();
    return *library;
}

inline IClassFactory* NewFactory() {
    IClassFactory* factory = nullptr;
    const HRESULT result = Component().GetClassObject(
        CLSID_VisualDicomInfoObject, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    EXPECT_EQ(result, S_OK);
    return factory;
}

// A non-aggregated Info object, or null (with a test failure) when it cannot be made.
inline ORN_image_com::IVisualDicomInfoEx1* NewInfoObject() {
    IClassFactory* factory = NewFactory();
    if (factory == nullptr)
        return nullptr;
    ORN_image_com::IVisualDicomInfoEx1* info = nullptr;
    EXPECT_EQ(
        factory->CreateInstance(nullptr, IID_IVisualDicomInfoEx1, reinterpret_cast<void**>(&info)),
        S_OK);
    factory->Release();
    return info;
}

} // namespace vuveza::test
