/*
 * Keeps the account's device list in the settings and in step with the cabinet. Fetches, renames
 * and removals all go through `getDevices`, which reads the answer on a worker and stores it by
 * `applyDeviceList`. New devices are found by comparing the list with the set of known hwids,
 * which grows when `markDevicesSeen` is called. The time of the last fetch decides whether the
 * cached list still serves. Signals of the account clear this state or start a fetch.
 */
#include "app/account/devices.h"

#include "app/base/log.h"

namespace kivo {
namespace {

constexpr Duration kFreshFor = 30s;
constexpr char kRenameFailed[] = "Не удалось переименовать устройство";
constexpr char kRemovalFailed[] = "Не удалось удалить устройство";

QString devicePath(const QString& hwid, const char* failure)
{
    // Callers build the path before they begin a call, so a hwid that cannot be a segment fails
    // with nothing sent.
    if (const auto segment = pathSegment(hwid))
        return "subscription/devices/" + *segment;
    throw CabinetError(i18n::tr(failure));
}

void checkChange(const CabinetAnswer& answer, const char* failure)
{
    if (answer.status != 200)
        throw CabinetError(i18n::tr(answer.status == 429 ? kTooManyAttempts : failure));
}

// A list of thousands of devices is megabytes of text, which the window does not wait for while it is parsed and read.

Task<Json> readListAnswer(CabinetAnswer answer)
{
    if (answer.status != 200)
        co_return readCabinetAnswer(answer);  // Throws the cabinet's error.
    // The job gets its own copy of the body, as it runs on another thread.
    auto parsed = co_await runOnWorker([body = answer.body] { return json::parse(body); });
    if (!parsed || !parsed->is_object())
        throw UnreadableAnswerError();
    co_return std::move(*parsed);
}

/// None for a body that is no JSON object.
Task<std::optional<AppDevices>> readAppDevicesAnswer(CabinetAnswer answer)
{
    co_return co_await runOnWorker([body = answer.body] {
        const auto parsed = json::parse(body);
        return parsed && parsed->is_object() ? std::optional(readAppDevices(*parsed)) : std::nullopt;
    });
}

}  // namespace

Devices::Devices(Context context, CabinetCalls& calls, Account& account)
    : settings_(context.settings), state_(context.state), desktop_(context.desktop), calls_(calls)
{
    connect(&account, &Account::cachesCleared, this, &Devices::clear);
    connect(&account, &Account::deviceCountRead, this, &Devices::checkDeviceCount);
}

std::optional<qint64> Devices::deviceLimit() const
{
    // The signed-in account goes first; the pending one counts only without it.
    const auto& account = settings_.account ? settings_.account : calls_.pendingAccount;
    return account ? account->deviceLimit : std::nullopt;
}

std::optional<Time> Devices::devicesFreshUntil() const
{
    // The time is dereferenced below, so an empty one must not count as recent.
    if (!isRecent(devicesFetchedAt_, kFreshFor))
        return std::nullopt;
    return *devicesFetchedAt_ + kFreshFor;
}

Task<DeviceList> Devices::devicesList(bool force)
{
    if (const auto list = cached(); list && !force && devicesRecentlyFetched())
        co_return *list;
    co_return co_await checkDeviceList();
}

Task<> Devices::cabinetRenameDevice(QString hwid, QString name)
{
    name = name.trimmed();
    // A name of blanks is trimmed to nothing and goes out as JSON null, not as an empty string.
    const CabinetRequest request{
        "PATCH", devicePath(hwid, kRenameFailed) + "/name", {{"name", name.isEmpty() ? Json() : Json(name)}}};
    auto call = co_await calls_.beginCabinetCall();
    checkChange(co_await call.send(request), kRenameFailed);
    // Reads the list again without the program details; those of the last full fetch are joined to
    // it.
    co_await getDevices(call, false);
}

Task<> Devices::removeDevice(QString hwid)
{
    const CabinetRequest request{"DELETE", devicePath(hwid, kRemovalFailed)};
    auto call = co_await calls_.beginCabinetCall();
    checkChange(co_await call.send(request), kRemovalFailed);
    // From here on the device is gone from the cabinet, so a failure to read the list must not
    // look like a failed removal. A refused removal has already thrown above.
    try {
        const DeviceList list = co_await getDevices(call, false);
        logLine(QString("cabinet: device removed, %1 left").arg(list.size()));
    } catch (const CabinetError& error) {
        // The same rule as in `getDevices`: a call that is no longer current leaves the stored
        // list alone.
        if (call.current())
            dropFromList(hwid);
        // This is a `CabinetError` too, so a caller that tells the two cases apart has to catch it
        // before the base class.
        throw RemovedButNotReadError(error.text());
    }
}

std::optional<QString> Devices::readOwnHwid() const
{
    try {
        return desktop_.deviceIdentity().hwid;
    } catch (const Error&) {
        return std::nullopt;
    }
}

bool Devices::isNewDevice(const QString& hwid) const
{
    // Nothing is new until a first list has set `devicesKnown`. This computer is left out, but if
    // its hwid cannot be read, it is judged like any other device.
    return settings_.devicesKnown && !settings_.devicesKnown->contains(hwid) && hwid != readOwnHwid();
}

void Devices::markDevicesSeen(bool notify)
{
    QSet<QString> known = settings_.devicesKnown.value_or(QSet<QString>());
    // With no mark to clear and no hwid to add, saving is skipped.
    if (!settings_.devicesNew && known.contains(listedHwids()))
        return;
    // Without a list `devicesKnown` stays as it is: an empty set in place of none would make every
    // other device of the first list new. Removed devices stay known: {A, B} with a list of {B, C}
    // gives {A, B, C}.
    if (settings_.devices)
        settings_.devicesKnown = known.unite(listedHwids());
    settings_.devicesNew = false;
    settings_.save();
    if (notify)
        state_.notify();
}

Task<DeviceList> Devices::checkDeviceList()
{
    auto call = co_await calls_.beginCabinetCall();
    co_return co_await getDevices(call, true);
}

Task<DeviceList> Devices::getDevices(CabinetCall& call, bool withClients)
{
    Json answer = co_await readListAnswer(co_await call.send(CabinetRequest::get("subscription/devices")));
    if (withClients) {
        // Only details: when they cannot be had, those of the last time serve.
        const auto programs = co_await orNone(call.send(CabinetRequest::get("app/devices")));
        if (programs && programs->status == 200) {
            if (auto read = co_await readAppDevicesAnswer(*programs))
                appDevicesCache_ = std::move(*read);
        }
    }

    // Must come before the answer is moved into the job below.
    const auto limit = field::looseInteger(answer, "device_limit");
    // The job works on a copy of the cache, so the member is not touched from the worker.
    const DeviceList list = co_await runOnWorker(
        [answer = std::move(answer), programs = appDevicesCache_] { return readDevices(answer, programs); });
    // A call that is no longer current still returns its list, but stores nothing. The time is set
    // before `applyDeviceList` notifies, so listeners already find the list fresh.
    if (call.current()) {
        devicesFetchedAt_ = now();
        applyDeviceList(list, limit);
    }
    co_return list;
}

void Devices::applyDeviceList(const DeviceList& list, std::optional<qint64> limit)
{
    settings_.devices = list;
    if (!settings_.devicesKnown)
        settings_.devicesKnown = listedHwids();  // Those that were there before the sign-in are no news.
    // The mark is only ever raised here; it stays until `markDevicesSeen` or `clear`, even if the
    // new device disappears again.
    if (!settings_.devicesNew && std::ranges::any_of(list, [this](auto& device) { return isNewDevice(device.hwid); })) {
        logLine("cabinet: new device in the list");
        settings_.devicesNew = true;
    }

    for (auto* account : {&settings_.account, &calls_.pendingAccount}) {
        if (!*account)
            continue;
        (*account)->devicesUsed = list.size();
        // False for an empty limit too, so none, zero or a negative number leaves the known limit
        // in place.
        if (limit >= 1)
            (*account)->deviceLimit = limit;
    }
    settings_.save();
    state_.notify();
}

void Devices::dropFromList(const QString& hwid)
{
    // Works on a copy, which `applyDeviceList` stores along with the new count of used devices.
    // The fetch time is not renewed.
    if (auto list = settings_.devices) {
        list->removeIf([&](const DeviceRecord& device) { return device.hwid == hwid; });
        applyDeviceList(*list, std::nullopt);
    }
}

void Devices::checkDeviceCount(qint64 count)
{
    // With no list, -1 makes even a count of 0 start a fetch. A count of 4 against 3 listed
    // devices does so too, unless the last fetch is under 30 seconds old; a smaller count does
    // not.
    const qint64 listed = settings_.devices ? settings_.devices->size() : -1;
    if (listed < count && !devicesRecentlyFetched())
        spawn(checkDeviceList(), "cabinet: device list check failed: ");
}

QSet<QString> Devices::listedHwids() const
{
    QSet<QString> hwids;
    for (const auto& device : settings_.devices.value_or(DeviceList()))
        hwids.insert(device.hwid);
    return hwids;
}

void Devices::clear()
{
    settings_.devices.reset();
    // Reset together with the list, so that the next list fetched becomes the new starting point.
    settings_.devicesKnown.reset();
    settings_.devicesNew = false;
    devicesFetchedAt_.reset();
}

}  // namespace kivo
