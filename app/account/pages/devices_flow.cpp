/*
 * Drives the devices page on top of the shared device store. Removals first collect in a waiting
 * list with a parallel set of ids for quick lookup; the undo timer or leaving the page then sends
 * them one by one as a busy step. A rename does not make the page busy but marks its device in
 * busyHwid_, which removals use too.
 */
#include "app/account/pages/devices_flow.h"

namespace kivo {
namespace {

constexpr Duration kUndoTime = 5s;
constexpr Duration kFlushRetry = 1s;

}  // namespace

DevicesFlow::DevicesFlow(Devices& devices)
    : devices_(devices), refreshing_(devices.cached() && !devices.devicesRecentlyFetched())
{
    reloadDevices();
}

DevicesFlow::~DevicesFlow()
{
    // The device whose removal is already under way is skipped, since that request completes
    // without the page. A mark left by a rename does not count, which is why busy() is asked as
    // well.
    for (const auto& device : pendingRemovals_) {
        if (!busy() || device.hwid != busyHwid_)
            spawn(failureOf(devices_.removeDevice(device.hwid)));
    }
    devices_.markDevicesSeen(false);
}

void DevicesFlow::reloadDevices(bool force)
{
    spawn(load(force));
}

void DevicesFlow::refreshDevicesIfStale()
{
    if (devices_.devicesRecentlyFetched())
        return;
    refreshing_ = true;
    reloadDevices(true);
}

Task<> DevicesFlow::load(bool force)
{
    setError({});
    if (const auto failure = co_await whileOpen(failureOf(devices_.devicesList(force))))
        setError(failure->text());
    refreshing_ = false;
    emit changed();
}

void DevicesFlow::startRename(const DeviceRecord& device)
{
    if (busyHwid_ || busy())
        return;
    editingHwid_ = device.hwid;
    emit changed();
}

void DevicesFlow::cancelRename()
{
    editingHwid_.reset();
    emit changed();
}

void DevicesFlow::renameDevice(const DeviceRecord& device, const QString& name)
{
    // An unchanged name sends nothing; a device without a name counts as having an empty one.
    if (!busyHwid_ && name.trimmed() != device.name.value_or(QString()))
        spawn(sendName(device.hwid, name));
    cancelRename();
}

Task<> DevicesFlow::sendName(QString hwid, QString name)
{
    busyHwid_ = hwid;
    setError({});
    if (const auto failure = co_await whileOpen(failureOf(devices_.cabinetRenameDevice(hwid, name))))
        setError(failure->text());
    if (!busy())  // Else a removal has taken the mark over.
        busyHwid_.reset();
    emit changed();
}

void DevicesFlow::queueRemovals(const DeviceList& devices)
{
    for (const auto& device : devices) {
        if (!isPending(device.hwid)) {
            pendingRemovals_.append(device);
            pendingHwids_.insert(device.hwid);
        }
    }
    undoTimer_.startOnce(kUndoTime, [this] { flushDeviceRemovals(); });
    emit changed();
}

void DevicesFlow::undoRemovals()
{
    undoTimer_.stop();
    pendingRemovals_.clear();
    pendingHwids_.clear();
    emit changed();
}

void DevicesFlow::leaveDevicesPage()
{
    runBusy([this] { return sendRemovalsAndClose(); });
}

void DevicesFlow::flushDeviceRemovals()
{
    // The timer fires only once, so a busy page must start it again or the removals would stay
    // waiting.
    if (busy())
        undoTimer_.startOnce(kFlushRetry, [this] { flushDeviceRemovals(); });
    else if (!pendingRemovals_.isEmpty())
        runBusy([this] { return sendRemovals(); });
}

Task<> DevicesFlow::sendRemovals()
{
    undoTimer_.stop();
    // Loops over a copy, because each success takes its entry out of pendingRemovals_.
    for (const DeviceRecord& device : DeviceList(pendingRemovals_)) {
        busyHwid_ = device.hwid;
        emit changed();
        const auto failure = co_await whileOpen(failureOf(devices_.removeDevice(device.hwid)));
        busyHwid_.reset();
        // With this error the device is gone and only the new list could not be read, so it counts
        // as removed.
        if (!failure || failure->is<RemovedButNotReadError>())
            removedAny_ = true;
        if (failure) {
            // One failure drops everything still waiting; the rethrown error becomes the page's
            // error text.
            undoRemovals();
            failure->rethrow();
        }
        pendingRemovals_.removeOne(device);
        pendingHwids_.remove(device.hwid);
    }
}

Task<> DevicesFlow::sendRemovalsAndClose()
{
    // A failed removal throws here, so the page stays open.
    co_await sendRemovals();
    devices_.markDevicesSeen();
    emit closed(removedAny_);
}

}  // namespace kivo
