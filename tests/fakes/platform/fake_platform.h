#pragma once

#include "app/platform/platform.h"
#include "tests/fakes/base/captured_log.h"
#include "tests/fakes/base/fake_clock.h"
#include "tests/fakes/base/printers.h"
#include "tests/fakes/platform/fake_network.h"
#include "tests/fakes/platform/fake_processes.h"

#include <QTemporaryDir>

namespace kivo {

class FakeSystem final : public System {
public:
    QMap<QString, QString> environment;
    QString program;
    std::optional<OsVersion> version = OsVersion{10, 0, 22631};
    QString locale = "ru-RU";
    bool elevated = false;
    std::optional<bool> batterySaver = false;
    /// Whose secrets DPAPI opens. With an empty name it fails altogether.
    QByteArray user = "alice";
    int proxyAnnouncements = 0;

    std::optional<QString> environmentVariable(const QString& name) const override;
    QString programPath() const override { return program; }
    std::optional<OsVersion> osVersion() const override { return version; }
    QString hostName() const override { return "DESKTOP-TEST"; }
    QString localeName() const override { return locale; }
    bool isElevated() const override { return elevated; }
    std::optional<bool> readBatterySaver() const override { return batterySaver; }
    QString decodeConsoleText(const QByteArray& bytes) const override { return QString::fromUtf8(bytes); }
    QByteArray dpapiTransform(const QByteArray& bytes, Dpapi direction) const override;
    /// When set, signatures cannot be checked at all.
    std::optional<QString> ecdsaFailure;
    bool verifyEcdsaP256(std::span<const uchar>, const QByteArray& digest, const QByteArray& signature) const override
    {
        if (ecdsaFailure)
            throw Error(*ecdsaFailure);
        return signature == sign(digest);
    }
    /// The one signature that is accepted for a digest.
    static QByteArray sign(const QByteArray& digest) { return digest + digest; }
    void announceProxyChange() override { ++proxyAnnouncements; }
};

class FakeRegistry final : public Registry {
public:
    /// The names of values that cannot be read, and of those that cannot be written or removed.
    QStringList unreadable;
    QStringList unwritable;

    bool exists(const Key& key) const override { return keys_.contains({key.root, key.path}); }
    std::optional<Value> read(const Key& key, const QString& name) const override;
    void write(const Key& key, const QString& name, const Value& value) override;
    void remove(const Key& key, const QString& name) override;

private:
    QMap<std::pair<Root, QString>, QMap<QString, Value>> keys_;
};

/// Real files, with failures on demand.
class FakeDisk final : public Disk {
public:
    /// So many of the next calls fail. A failing write leaves half of its bytes behind.
    int failingWrites = 0;
    int failingReplaces = 0;

    void writeDurably(const QString& path, const QByteArray& bytes) override;
    void replace(const QString& source, const QString& target) override;
    /// On Linux any open file may be deleted or moved.
    std::unique_ptr<SharedFile> openShared(const QString& path) override;
};

/// A whole fake computer with its clock and log, for fixtures to derive from. Its program and its APPDATA lie in a
/// temporary folder, and it has one network card with a default route.
struct FakePlatform {
    FakePlatform();

    FakeClock clock;
    CapturedLog log;
    QTemporaryDir root;

    FakeSystem system;
    FakeRegistry registry;
    FakeProcesses processes;
    FakeNetwork network;
    FakeDisk disk;
    const Platform platform{system, registry, processes, network, disk};
};

}  // namespace kivo
