/*
 * Wraps libgcrypt for hashing, key derivation, key agreement and decryption. Functions that open a
 * handle or multiply a point run initializeLibrary first. Unusable keys and forged data give none,
 * while a failing library call that goes through check throws Error.
 */
#include "app/base/crypto.h"

#include "app/base/codecs.h"
#include "app/base/error.h"

#include <QRandomGenerator>
#include <QScopeGuard>

#include <gcrypt.h>

#include <algorithm>

namespace kivo {
namespace {

constexpr qsizetype kKeySize = 32;
constexpr qsizetype kDigestSize = 32;
constexpr qsizetype kTagSize = 16;

// The static local runs the setup once, even with several threads. The version check has to come
// first and the end of initialization last, as libgcrypt demands.
void initializeLibrary()
{
    [[maybe_unused]] static const bool initialized = [] {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
}

void check(gcry_error_t result)
{
    if (result)
        throw Error(QString("cryptography failed: ") + gcry_strerror(result));
}

gcry_md_hd_t openDigest(unsigned flags)
{
    initializeLibrary();
    gcry_md_hd_t handle = nullptr;
    check(gcry_md_open(&handle, GCRY_MD_SHA256, flags));
    return handle;
}

QByteArray readDigest(gcry_md_hd_t handle)
{
    // Reading finalizes the hash. The returned pointer belongs to the handle, so the bytes are
    // copied before the handle can close.
    return {reinterpret_cast<const char*>(gcry_md_read(handle, GCRY_MD_SHA256)), kDigestSize};
}

const unsigned char* unsignedBytes(QByteArrayView bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

}  // namespace

QByteArray randomBytes(qsizetype count)
{
    QByteArray bytes(count, '\0');
    // Each call yields 32 bits, of which the cast keeps the low eight.
    std::ranges::generate(bytes, [] { return char(QRandomGenerator::system()->generate()); });
    return bytes;
}

QString randomHexToken()
{
    return encodeHex(randomBytes(16));
}

Sha256::Sha256() : handle_(openDigest(0), &gcry_md_close) {}

void Sha256::add(QByteArrayView bytes)
{
    gcry_md_write(handle_.get(), bytes.data(), bytes.size());
}

QByteArray Sha256::digest()
{
    return readDigest(handle_.get());
}

QByteArray sha256(QByteArrayView bytes)
{
    Sha256 hash;
    hash.add(bytes);
    return hash.digest();
}

QByteArray hmacSha256(QByteArrayView key, QByteArrayView message)
{
    const std::unique_ptr<gcry_md_handle, decltype(&gcry_md_close)> handle(openDigest(GCRY_MD_FLAG_HMAC),
                                                                           &gcry_md_close);
    // An empty view may hold a null pointer, so an empty key is passed as a valid pointer with
    // length zero.
    check(gcry_md_setkey(handle.get(), key.isEmpty() ? "" : key.data(), key.size()));
    gcry_md_write(handle.get(), message.data(), message.size());
    return readDigest(handle.get());
}

QByteArray hkdfSha256(QByteArrayView secret, QByteArrayView salt, QByteArrayView info)
{
    // The inner call extracts a key from the secret, with the salt as the HMAC key. The outer one
    // expands it: the first block is the HMAC of the info and a counter byte of 1.
    return hmacSha256(hmacSha256(salt, secret), info.toByteArray().append('\x01'));
}

std::optional<QByteArray> x25519(QByteArrayView privateKey, QByteArrayView peerPublicKey)
{
    if (privateKey.size() != kKeySize || peerPublicKey.size() != kKeySize)
        return std::nullopt;
    initializeLibrary();
    QByteArray secret(kKeySize, '\0');
    const gcry_error_t failed = gcry_ecc_mul_point(GCRY_ECC_CURVE25519, reinterpret_cast<unsigned char*>(secret.data()),
                                                   unsignedBytes(privateKey), unsignedBytes(peerPublicKey));
    if (failed || secret.count('\0') == kKeySize)
        return std::nullopt;
    return secret;
}

std::optional<QByteArray> x25519PublicKey(QByteArrayView privateKey)
{
    // The curve's base point is 9, written little-endian: one byte of 9 and 31 zeros. Multiplying
    // it by the private key gives the public key.
    const QByteArray basePoint = QByteArray(1, 9).leftJustified(kKeySize, '\0');
    return x25519(privateKey, basePoint);
}

std::optional<QByteArray> aesGcmOpen(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed,
                                     QByteArrayView associatedData)
{
    // Exactly 16 bytes are accepted: a tag over an empty text.
    if (key.size() != kKeySize || nonce.isEmpty() || sealed.size() < kTagSize)
        return std::nullopt;
    initializeLibrary();
    gcry_cipher_hd_t cipher = nullptr;
    check(gcry_cipher_open(&cipher, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0));
    // Closes the cipher on every way out, including a throw from check.
    const auto close = qScopeGuard([cipher] { gcry_cipher_close(cipher); });

    // Holds the ciphertext without its tag and is decrypted in place, hence the null input below.
    QByteArray plain = sealed.chopped(kTagSize).toByteArray();
    check(gcry_cipher_setkey(cipher, key.data(), key.size()));
    check(gcry_cipher_setiv(cipher, nonce.data(), nonce.size()));
    // Associated data must go in after the nonce and before the decryption, since the tag covers
    // both in that order.
    check(gcry_cipher_authenticate(cipher, associatedData.data(), associatedData.size()));
    check(gcry_cipher_decrypt(cipher, plain.data(), plain.size(), nullptr, 0));
    // The tag can be compared only after decryption, so the plain text leaves this function only
    // once it matches.
    if (gcry_cipher_checktag(cipher, sealed.last(kTagSize).data(), kTagSize))
        return std::nullopt;
    return plain;
}

}  // namespace kivo
