/*
 * Starts the whole app on fakes, from settings that a test has filled in beforehand. The start
 * methods build on each other: signing in adds an account, subscribing adds the link, and start()
 * writes the settings to disk and loads them. Demo data must therefore be set before starting,
 * because later changes to the stored values would not be read.
 */
#include "tests/fakes/controller/test_app.h"

#include "app/core/settings_document.h"

namespace kivo {
namespace {

constexpr qint64 kMb = 1 << 20;

struct Location {
    QString name;
    Duration ping;
    qint64 dailyMb;
};

const Location kLocations[] = {{"🇳🇱 Амстердам", 42ms, 900}, {"🇩🇪 Франкфурт", 58ms, 520}, {"🇫🇮 Хельсинки", 31ms, 340},
                               {"🇸🇪 Стокгольм", 66ms, 150}, {"🇬🇧 Лондон", 84ms, 90},     {"🇹🇷 Стамбул", 121ms, 40},
                               {"🇺🇸 Нью-Йорк", 168ms, 25},  {"🇯🇵 Токио", 274ms, 0}};

/// Uneven, and the same in every run.
qint64 varied(qint64 megabytes, qint64 seed)
{
    // The share runs from 35 to 165 percent: seed 3 gives 333 % 131 = 71, so 106 percent.
    return megabytes * kMb * (35 + seed * seed * 37 % 131) / 100;
}

}  // namespace

TestApp::TestApp() : FakeVpnWorld(static_cast<FakePlatform&>(*this))
{
    processes.install("rundll32", QByteArray());
}

void TestApp::start()
{
    writeFile(app.folders.data + "/settings.json", json::encode(settingsDocument(stored)));
    clock.await(loadSettings(app));
    // Returns once the first pings and health checks are over, or after the clock's default limit.
    clock.advanceUntil([&] { return !app.servers.latency.isPingingAll() && !app.servers.health.checkPending(); });
}

void TestApp::startSubscribed()
{
    stored.subscriptionUrl = FakeSubscriptionHost::link();
    start();
}

void TestApp::startSignedIn()
{
    cabinet.signIn(stored);
    startSubscribed();
}

void TestApp::useDemoData()
{
    const QDate today = localDate(now());
    QMap<QString, Duration> pings;
    host.links.clear();
    for (const auto& [name, ping, dailyMb] : kLocations) {
        const ServerEntry server = host.addServer(name);
        pings.insert(server.address, ping);
        // 20 days including today, hence the 19 days in usageSince below. A location with 0 MB
        // gets no entries. Adding the ping to the seed gives each location its own pattern.
        for (int back = 0; back < 20 && dailyMb > 0; ++back) {
            const qint64 bytes = varied(dailyMb, back + ping.count());
            stored.usageByDay[today.addDays(-back)][server.nameWithoutFlag()] = bytes;
            stored.usageByServer[server.nameWithoutFlag()] += bytes;
        }
    }
    stored.usageSince = now() - 19 * 24h;
    stored.shareBase = 0;
    stored.shareOwn = 31'000 * kMb;

    // Wraps the earlier rule, so its outcome stays and only the demo servers get their own ping.
    // The map is copied, as it is local here.
    network.reach = [pings, world = network.reach](const FakeNetwork::Dial& dial) {
        auto reach = world(dial);
        if (pings.contains(dial.host))
            reach = {reach.value_or(FakeNetwork::Reach()).outcome, pings[dial.host]};
        return reach;
    };

    // The headers carry seconds, while the clock's helper gives milliseconds.
    const auto inDays = [](int days) { return QString::number(epochMilliseconds(now() + days * 24h) / 1000); };
    host.headers = {
        {"subscription-userinfo",
         QString("upload=0; download=%1; total=%2; expire=").arg(52'000 * kMb).arg(204'800 * kMb) + inDays(74)},
        {"subscription-refill-date", inDays(15)}};

    // Replaces the single canned day with the 30 days before today, oldest first.
    Json& days = cabinet.answers["GET app/traffic/days?days=90"]["days"] = Json::array();
    for (int back = 30; back > 0; --back)
        days.push_back({{"date", today.addDays(-back).toString(Qt::ISODate)}, {"bytes", varied(3400, back)}});
    // Uses this computer's own id, so the list contains the device on which the app runs.
    cabinet.addDevice(app.desktop.deviceIdentity().hwid, "DESKTOP-TEST", "Windows");
    cabinet.addDevice("phone", "Pixel 8", "Android");
    cabinet.addDevice("tv", "BRAVIA 4K", "Android TV");
}

QStringList TestApp::openedLinks() const
{
    QStringList links;
    for (const auto* run : processes.runs("rundll32"))
        links.append(run->command.arguments.last());
    return links;
}

}  // namespace kivo
