#pragma once

#include "app/account/devices.h"
#include "app/account/pages/page_flow.h"

namespace kivo {

/// The devices page: loading, renaming, and removals that can be undone for five seconds. It is busy while removals
/// are being sent. However it goes away, those still waiting are sent and the listed devices count as seen.
class DevicesFlow : public PageFlow {
    Q_OBJECT

public:
    /// Starts loading.
    explicit DevicesFlow(Devices& devices);
    ~DevicesFlow() override;

    /// With those that are waiting for their removal; none until a list has been had.
    std::optional<DeviceList> listedDevices() const { return devices_.cached(); }
    const DeviceList& pendingRemovals() const { return pendingRemovals_; }
    bool isPending(const QString& hwid) const { return pendingHwids_.contains(hwid); }
    /// A list that is already shown is being fetched again.
    bool refreshing() const { return refreshing_; }
    /// The device that is being renamed or removed at the cabinet.
    const std::optional<QString>& busyHwid() const { return busyHwid_; }
    /// The device whose name field is shown.
    const std::optional<QString>& editingHwid() const { return editingHwid_; }

    void reloadDevices(bool force = false);
    void refreshDevicesIfStale();

    void startRename(const DeviceRecord& device);
    void cancelRename();
    void renameDevice(const DeviceRecord& device, const QString& name);

    /// Each call restarts the time to undo, for all that are waiting.
    void queueRemovals(const DeviceList& devices);
    void undoRemovals();

    /// Sends the waiting removals at once, and closes unless one fails.
    void leaveDevicesPage();

signals:
    void closed(bool removedAny);

private:
    Task<> load(bool force);
    Task<> sendName(QString hwid, QString name);
    void flushDeviceRemovals();
    Task<> sendRemovals();
    Task<> sendRemovalsAndClose();

    Devices& devices_;
    bool refreshing_ = false;
    std::optional<QString> busyHwid_;
    std::optional<QString> editingHwid_;
    DeviceList pendingRemovals_;
    QSet<QString> pendingHwids_;
    Timer undoTimer_;
    bool removedAny_ = false;
};

}  // namespace kivo
