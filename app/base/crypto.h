#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct gcry_md_handle;

// The few primitives that the app needs, all from libgcrypt.

namespace kivo {

/// From the system's secure source.
QByteArray randomBytes(qsizetype count);
/// 16 random bytes as 32 lower-case hexadecimal digits.
QString randomHexToken();

/// SHA-256 over data that arrives in pieces.
class Sha256 {
public:
    Sha256();

    void add(QByteArrayView bytes);
    /// Ends the hash: nothing may be added afterwards.
    QByteArray digest();

private:
    std::unique_ptr<gcry_md_handle, void (*)(gcry_md_handle*)> handle_;
};

QByteArray sha256(QByteArrayView bytes);
QByteArray hmacSha256(QByteArrayView key, QByteArrayView message);
/// RFC 5869, for one block of output: 32 bytes.
QByteArray hkdfSha256(QByteArrayView secret, QByteArrayView salt, QByteArrayView info);

/// RFC 7748, on 32-byte keys. None for another length, and for a peer's key that makes the secret all zeros.
std::optional<QByteArray> x25519(QByteArrayView privateKey, QByteArrayView peerPublicKey);
std::optional<QByteArray> x25519PublicKey(QByteArrayView privateKey);

/// Opens AES-256-GCM ciphertext that is followed by its 16-byte tag. None when it is not authentic.
std::optional<QByteArray> aesGcmOpen(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed,
                                     QByteArrayView associatedData = {});

}  // namespace kivo
