#pragma once

#include "app/update/updater.h"
#include "tests/fakes/core/test_context.h"
#include "tests/fakes/platform/fake_service.h"

namespace kivo {

/// The rest of the app: a VPN that is on, and no server to go through until a test gives it a port.
struct FakeUpdateHost final : UpdateHost {
    VpnStatus vpn = VpnStatus::connected;
    bool hasService = true;
    bool whitelist = false;
    std::optional<quint16> corePort;

    Task<QString> tryFallbackServers(ProxyJob job, Duration limit) override;
    Task<bool> onWhitelistNetwork() override { co_return bool(whitelist); }
    bool serviceAvailable() const override { return hasService; }
    VpnStatus status() const override { return vpn; }
    bool startPending() const override { return false; }
    Task<> disconnect() override;
    Task<> connectAutomatically() override;
};

/// An `Updater` on a fake computer, with an update host and a mirror that both announce version 9.1. Of its three
/// files, the one in the middle is installed already.
struct UpdateWorld : TestContext {
    using Reply = FakeNetwork::Reply;
    using Site = QMap<QString, Reply>;  ///< By path; any other is not found.

    static constexpr char kInstaller[] = "/KivoVPN-Setup-9.1.exe";
    static constexpr char kInstallerBytes[] = "the installer";

    UpdateWorld();

    /// Puts a release on both sites, as the release tool lays it out.
    void publish(const QString& version, const QString& manifestName = "windows.json");
    /// The path of a file on the update host.
    static QString pathOf(const QByteArray& contents);
    /// An answer that brings half of its body after a second and breaks off after another.
    static Reply half(const QByteArray& body);

    void check() { clock.await(updater.checkForUpdate()); }
    void download() { clock.await(updater.downloadUpdate(Updater::Then::keep)); }
    void install() { clock.await(updater.downloadUpdate(Updater::Then::install)); }

    QList<std::pair<QString, QByteArray>> files{
        {"data/app.dll", "new app"}, {"core/xray.exe", "same core"}, {"version.txt", "9.1"}};
    Site own;
    Site mirror;  ///< Both of its folders.
    FakeService service;
    FakeUpdateHost host;
    Updater updater{context, host, service};
    int quits = 0;
};

}  // namespace kivo
