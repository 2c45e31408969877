/*
 * Checks the hash, key derivation, key exchange and decryption functions against fixed byte
 * strings, and that refused input gives `nullopt` instead of bytes.
 */
#include "app/base/codecs.h"
#include "app/base/crypto.h"
#include "tests/fakes/base/printers.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

TEST(Crypto, MatchesPublishedVectors)
{
    EXPECT_EQ(sha256("abc"), hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // RFC 5869, cases 1 and 3.
    EXPECT_EQ(hkdfSha256(QByteArray(22, 0x0b), hex("000102030405060708090a0b0c"), hex("f0f1f2f3f4f5f6f7f8f9")),
              hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf"));
    EXPECT_EQ(hkdfSha256(QByteArray(22, 0x0b), {}, {}),
              hex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d"));
    // RFC 7748, section 6.1.
    const QByteArray alice = hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    EXPECT_EQ(x25519PublicKey(alice), hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"));
    EXPECT_EQ(x25519(alice, hex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f")),
              hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742"));
    // A refused peer key shows only in the empty result, so callers must check it before they
    // derive anything from the secret.
    EXPECT_EQ(x25519(alice, QByteArray(32, 0)), std::nullopt);
}

TEST(Crypto, OpensOnlyAuthenticCiphertext)
{
    const QByteArray key(32, 'k');
    const QByteArray nonce(12, 'n');
    // These 23 bytes are 7 of ciphertext, as long as "servers", followed by the 16-byte tag.
    QByteArray sealed = hex("eb5e95c674c6f6640c44e6f7bf27887601d7785ab98e4b");

    EXPECT_EQ(aesGcmOpen(key, nonce, sealed, "grant"), "servers");
    // The last argument is authenticated but not encrypted, so the same bytes do not open under
    // another label.
    EXPECT_EQ(aesGcmOpen(key, nonce, sealed, "other"), std::nullopt);
    // 15 bytes cannot even hold the tag, so the length has to be checked before the input is
    // split.
    EXPECT_EQ(aesGcmOpen(key, nonce, sealed.first(15), "grant"), std::nullopt);
    sealed[0] = char(sealed[0] ^ 1);
    EXPECT_EQ(aesGcmOpen(key, nonce, sealed, "grant"), std::nullopt);
}

}  // namespace
}  // namespace kivo
