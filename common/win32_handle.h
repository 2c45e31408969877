#pragma once

#include <windows.h>

#include <utility>

namespace kivo::win32 {

/// Owns one Win32 resource and releases it with `Close`. Null and INVALID_HANDLE_VALUE both count as "none".
template <typename T, auto Close>
class Owned {
public:
    Owned() = default;
    explicit Owned(T value) : value_(value) {}
    Owned(Owned&& other) noexcept : value_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~Owned() { reset(); }

    explicit operator bool() const { return value_ && static_cast<const void*>(value_) != INVALID_HANDLE_VALUE; }
    T get() const { return value_; }
    T release() { return std::exchange(value_, nullptr); }

    void reset(T value = nullptr)
    {
        if (*this)
            Close(value_);
        value_ = value;
    }

    /// For calls that hand the resource back through a parameter.
    T* put()
    {
        reset();
        return &value_;
    }

private:
    T value_ = nullptr;
};

using Handle = Owned<HANDLE, CloseHandle>;
using RegistryKey = Owned<HKEY, RegCloseKey>;

/// Memory that a system call allocated with LocalAlloc.
template <typename Pointer>
using LocalMemory = Owned<Pointer, LocalFree>;

}  // namespace kivo::win32
