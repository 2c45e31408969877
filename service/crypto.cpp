#include "service/crypto.h"

#include "common/operator_profile.h"
#include "common/win32_ecdsa.h"
#include "common/win32_handle.h"
#include "service/portable/scanning.h"

#include <windows.h>

#include <bcrypt.h>

#include <charconv>
#include <vector>

namespace kivo::service {
namespace {

using Bytes = std::vector<UCHAR>;

class Sha256Hasher {
public:
    Sha256Hasher()
    {
        BCRYPT_HASH_HANDLE hash = nullptr;
        if (provider_ && BCRYPT_SUCCESS(BCryptCreateHash(provider_.get(), &hash, nullptr, 0, nullptr, 0, 0)))
            hash_.reset(hash);
    }

    void Feed(std::string_view bytes)
    {
        auto* data = reinterpret_cast<UCHAR*>(const_cast<char*>(bytes.data()));
        if (hash_ && !BCRYPT_SUCCESS(BCryptHashData(hash_.get(), data, static_cast<ULONG>(bytes.size()), 0)))
            hash_.reset();
    }

    std::string Finish()
    {
        UCHAR digest[32];
        if (!hash_ || !BCRYPT_SUCCESS(BCryptFinishHash(hash_.get(), digest, sizeof digest, 0)))
            return {};
        std::string hex;
        for (const UCHAR byte : digest)
            hex += {kLowerHexDigits[byte >> 4], kLowerHexDigits[byte & 0xf]};
        return hex;
    }

private:
    win32::CngProvider provider_ = win32::OpenCngProvider(BCRYPT_SHA256_ALGORITHM);
    win32::Owned<BCRYPT_HASH_HANDLE, BCryptDestroyHash> hash_;
};

Bytes FromHex(std::string_view hex)
{
    Bytes bytes(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, bytes[i], 16);
    return bytes;
}

}  // namespace

std::string Sha256Of(std::string_view bytes)
{
    Sha256Hasher hasher;
    hasher.Feed(bytes);
    return hasher.Finish();
}

std::string Sha256OfFile(const std::wstring& path)
{
    const win32::Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    Sha256Hasher hasher;
    std::vector<char> chunk(256 * 1024);
    DWORD count = 0;
    while (file && ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &count, nullptr)) {
        if (count == 0)
            return hasher.Finish();
        hasher.Feed({chunk.data(), count});
    }
    return {};
}

bool VerifyManifestSignature(std::string_view manifest, std::string_view signature)
{
    if (!IsLowerHex(signature, 128))
        return false;
    const std::string digest = Sha256Of(manifest);
    return !digest.empty() &&
           win32::VerifyEcdsaP256(operator_profile::kUpdatePublicKey, FromHex(digest), FromHex(signature));
}

}  // namespace kivo::service
