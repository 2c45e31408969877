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

/// What a signature check found. A signature that does not hold is no failure of the check.
struct EcdsaCheck {
    bool valid = false;
    const char* failedStep = nullptr;  ///< The CNG call that failed on the way, if one did.
    NTSTATUS status = 0;               ///< Its result.
};

/// Checks that `signature` (r, then s) was made over `digest` with the key in `keyBlob` (BCRYPT_ECCPUBLIC_BLOB).
inline EcdsaCheck CheckEcdsaP256(std::span<const UCHAR> keyBlob, std::span<const UCHAR> digest,
                                 std::span<const UCHAR> signature)
{
    const auto data = [](std::span<const UCHAR> bytes) { return const_cast<UCHAR*>(bytes.data()); };
    BCRYPT_ALG_HANDLE opened = nullptr;
    NTSTATUS status = BCryptOpenAlgorithmProvider(&opened, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0);
    if (!BCRYPT_SUCCESS(status))
        return {false, "BCryptOpenAlgorithmProvider", status};
    const CngProvider provider(opened);

    BCRYPT_KEY_HANDLE imported = nullptr;
    status = BCryptImportKeyPair(provider.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &imported, data(keyBlob),
                                 static_cast<ULONG>(keyBlob.size()), 0);
    if (!BCRYPT_SUCCESS(status))
        return {false, "BCryptImportKeyPair", status};

    const Owned<BCRYPT_KEY_HANDLE, BCryptDestroyKey> key(imported);
    status = BCryptVerifySignature(key.get(), nullptr, data(digest), static_cast<ULONG>(digest.size()), data(signature),
                                   static_cast<ULONG>(signature.size()), 0);
    if (status == 0 || status == static_cast<NTSTATUS>(0xC000A000L))  // STATUS_INVALID_SIGNATURE
        return {status == 0};
    return {false, "BCryptVerifySignature", status};
}

/// Whether the signature holds; any failure on the way counts as a wrong signature.
inline bool VerifyEcdsaP256(std::span<const UCHAR> keyBlob, std::span<const UCHAR> digest,
                            std::span<const UCHAR> signature)
{
    return CheckEcdsaP256(keyBlob, digest, signature).valid;
}

}  // namespace kivo::win32
