#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>

namespace kivo {

struct OsVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
};

/// Facts about this computer and process, and the short synchronous Windows calls.
class System {
public:
    virtual ~System() = default;

    virtual std::optional<QString> environmentVariable(const QString& name) const = 0;
    /// The running program's file, with forward slashes like every path inside the app.
    virtual QString programPath() const = 0;
    virtual std::optional<OsVersion> osVersion() const = 0;
    virtual QString hostName() const = 0;
    /// Such as "ru-RU".
    virtual QString localeName() const = 0;
    virtual bool isElevated() const = 0;
    /// None when the power status cannot be read.
    virtual std::optional<bool> readBatterySaver() const = 0;

    /// Console programs print in the OEM code page.
    virtual QString decodeConsoleText(const QByteArray& bytes) const = 0;

    enum class Dpapi { protect, unprotect };
    /// Protects or unprotects bytes for the current Windows user. Throws Error "DPAPI failed".
    virtual QByteArray dpapiTransform(const QByteArray& bytes, Dpapi direction) const = 0;

    /// Whether the signature (r, then s) was made over the SHA-256 digest with the key, which is a CNG blob. Throws
    /// Error when the system cannot check it: a key or signature it cannot take, or a failure of its own.
    virtual bool verifyEcdsaP256(std::span<const uchar> key, const QByteArray& digest,
                                 const QByteArray& signature) const = 0;

    /// Makes running programs read the Internet settings again.
    virtual void announceProxyChange() = 0;
};

}  // namespace kivo
