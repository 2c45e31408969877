#pragma once

#include "common/win32_handle.h"

#include <bcrypt.h>

#include <span>

namespace kivo::win32 {

inline void CloseCngProvider(BCRYPT_ALG_HANDLE provider)
{
    BCryptCloseAlgorithmProvider(provider, 0);
}

using CngProvider = Owned<BCRYPT_ALG_HANDLE, CloseCngProvider>;

inline CngProvider OpenCngProvider(const wchar_t* algorithm)
{
    BCRYPT_ALG_HANDLE provider = nullptr;
    const NTSTATUS status = BCryptOpenAlgorithmProvider(&provider, algorithm, nullptr, 0);
    return CngProvider(BCRYPT_SUCCESS(status) ? provider : nullptr);
}

/// Whether `signature` (r, then s) was made over `digest` with the key in `keyBlob` (BCRYPT_ECCPUBLIC_BLOB). Any
/// failure counts as a wrong signature.
inline bool VerifyEcdsaP256(std::span<const UCHAR> keyBlob, std::span<const UCHAR> digest,
                            std::span<const UCHAR> signature)
{
    const auto data = [](std::span<const UCHAR> bytes) { return const_cast<UCHAR*>(bytes.data()); };
    const CngProvider provider = OpenCngProvider(BCRYPT_ECDSA_P256_ALGORITHM);
    BCRYPT_KEY_HANDLE imported = nullptr;
    if (!provider || !BCRYPT_SUCCESS(BCryptImportKeyPair(provider.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &imported,
                                                         data(keyBlob), static_cast<ULONG>(keyBlob.size()), 0)))
        return false;

    const Owned<BCRYPT_KEY_HANDLE, BCryptDestroyKey> key(imported);
    return BCryptVerifySignature(key.get(), nullptr, data(digest), static_cast<ULONG>(digest.size()), data(signature),
                                 static_cast<ULONG>(signature.size()), 0) == 0;
}

}  // namespace kivo::win32
