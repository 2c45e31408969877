#pragma once

#include <string>
#include <string_view>

// Hashes and signatures, all by the system's CNG. A digest is 64 lower-case hexadecimal digits; any failure gives an
// empty text, which equals no digest.
namespace kivo::service {

std::string Sha256Of(std::string_view bytes);
std::string Sha256OfFile(const std::wstring& path);

/// Whether `signature` (r and s of ECDSA P-256, as 128 lower-case hexadecimal digits) was made over `manifest` with
/// the operator's update key.
bool VerifyManifestSignature(std::string_view manifest, std::string_view signature);

}  // namespace kivo::service
