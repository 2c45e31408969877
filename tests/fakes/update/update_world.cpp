/*
 * Plays the update servers and the rest of the app around an updater under test. The constructor
 * connects two hosts to the site maps, lays down an installed copy and publishes a first release;
 * publishing fills the maps with an installer, manifests and files whose digests come from their
 * actual contents. The maps are looked up when a request arrives, so a test can alter a reply or
 * publish again between requests.
 */
#include "tests/fakes/update/update_world.h"

#include "app/base/codecs.h"
#include "app/base/crypto.h"
#include "common/operator_profile.h"

namespace kivo {

Task<QString> FakeUpdateHost::tryFallbackServers(ProxyJob job, Duration limit)
{
    // Without a port the job is never started; with one, it runs against that port and within the
    // caller's limit.
    if (!corePort)
        throw Error("no servers");
    co_return co_await withTimeLimit(job(*corePort), limit);
}

Task<> FakeUpdateHost::disconnect()
{
    vpn = VpnStatus::disconnected;
    co_return;
}

Task<> FakeUpdateHost::connectAutomatically()
{
    vpn = VpnStatus::connected;
    co_return;
}

UpdateWorld::UpdateWorld()
{
    const auto serve = [](const Site& site, const QString& path) { return site.value(path, {.status = 404}); };
    network.serve(operator_profile::kUpdateHost, [=, this](const auto& request) { return serve(own, request.target); });
    // Only the last part of the path counts here, so the same file is found in whichever folder of
    // the mirror it is asked for.
    network.serve(Url::of(operator_profile::kUpdateMirror).host,
                  [=, this](const auto& request) { return serve(mirror, '/' + baseName(request.target)); });
    for (const char* program : {"kivovpn", "powershell", "rundll32", "explorer"})
        processes.install(program, QByteArray());
    // These bytes equal the published core, while app.dll differs and version.txt is absent, so
    // two of the three files are left to fetch.
    writeFile(folders.program + "/core/xray.exe", "same core");
    writeFile(folders.program + "/data/app.dll", "old app");
    QObject::connect(&updater, &Updater::quitRequested, [this] { ++quits; });
    publish("9.1");
}

void UpdateWorld::publish(const QString& version, const QString& manifestName)
{
    const QString name = "KivoVPN-Setup-" + version + ".exe";
    const QString digest = encodeHex(sha256(QByteArray(kInstallerBytes)));
    // The signature covers the hash of these four lines, each ended by a newline. Changing their
    // order or the label makes it a signature of another text.
    const QString signedText =
        QString("%1\n%2\n%3\n%4\n").arg(operator_profile::kInstallerLabel, version, name, digest);
    Json manifest{{"version", version},
                  {"url", name},
                  {"sha256", digest},
                  {"installerSignature", encodeHex(FakeSystem::sign(sha256(signedText.toUtf8())))}};
    own['/' + name] = mirror['/' + name] = {kInstallerBytes};
    // The mirror's manifest is encoded before the file list is added below, so the mirror offers
    // only the installer. Moving this line down would make it announce files that it does not
    // hold.
    mirror['/' + manifestName] = {json::encode(manifest)};

    QString list = "kivovpn-update 1\nversion " + version + '\n';
    for (const auto& [path, contents] : files) {
        // A line holds digest, size in bytes and path, so version.txt with "9.1" has size 3. The
        // contents are stored under their digest, and equal files share one address.
        list += QString("%1 %2 %3\n").arg(encodeHex(sha256(contents))).arg(contents.size()).arg(path);
        own[pathOf(contents)] = {contents};
    }
    own["/list.txt"] = {list.toUtf8()};
    manifest["files"] = "list.txt";
    manifest["filesSignature"] = QString(128, u'a');
    own['/' + manifestName] = {json::encode(manifest)};
}

QString UpdateWorld::pathOf(const QByteArray& contents)
{
    return "/files/" + encodeHex(sha256(contents));
}

UpdateWorld::Reply UpdateWorld::half(const QByteArray& body)
{
    // The header promises the full size but only half follows, rounded down: of a 13-byte body, 6
    // bytes arrive. The shortfall is what shows the reader that the answer is incomplete.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    return {.delay = 1s, .rawPieces = {head + body.first(body.size() / 2), {}}};
}

}  // namespace kivo
