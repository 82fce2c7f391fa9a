// COM for the length of a scope: initialised on entry, uninitialised on
// every way out when the initialisation counted (also when it found COM
// already initialised).
#pragma once

#include <objbase.h>

namespace tolvar {

class ComScope {
public:
    ComScope() : result_(CoInitialize(nullptr)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

// A COM interface pointer released when the scope ends.
template <typename I>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (p_) p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    I** out() { return &p_; }
    void** out_void() { return reinterpret_cast<void**>(&p_); }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    I* p_ = nullptr;
};

}  // namespace tolvar
