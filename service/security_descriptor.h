#pragma once

#include "common/win32_handle.h"

#include <windows.h>

#include <sddl.h>

namespace kivo::service {

using SecurityDescriptor = win32::LocalMemory<PSECURITY_DESCRIPTOR>;

/// Null when the SDDL text cannot be converted.
inline SecurityDescriptor ParseSecurityDescriptor(const wchar_t* sddl)
{
    SecurityDescriptor descriptor;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, descriptor.put(), nullptr);
    return descriptor;
}

}  // namespace kivo::service
