// The class factory of the Info object: a plain heap object, not counted by the server.
#pragma once

#include "com/RefCount.h"
#include "platform/win32.h"

namespace ORN_image_com_impl {

class TanCOMVisualDICOMInfoObjectFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

    ~TanCOMVisualDICOMInfoObjectFactory() = default;

private:
    vuveza::com::RefCount references_;
};

} // namespace ORN_image_com_impl
