#pragma once

#include "app/account/account.h"
#include "app/account/device_reader.h"

namespace kivo {

/// A device has been removed, but the list could not be read afterwards. The text is that of the reading.
class RemovedButNotReadError : public CabinetError {
public:
    using CabinetError::CabinetError;
};

/// The devices that share the account's subscription: their cached list, which of them the user has not seen yet, and
/// renaming and removing them. Operations fail with CabinetError.
class Devices : public QObject {
public:
    Devices(Context context, CabinetCalls& calls, Account& account);

    /// None before the first fetch, and without a signed-in or pending account.
    std::optional<DeviceList> cached() const { return calls_.hasAccount() ? settings_.devices : std::nullopt; }
    /// Of the signed-in or the pending account.
    std::optional<qint64> deviceLimit() const;
    /// None once the list is due to be fetched again.
    std::optional<Time> devicesFreshUntil() const;
    bool devicesRecentlyFetched() const { return devicesFreshUntil().has_value(); }

    /// The cached list while it is fresh and nothing is forced, else the cabinet's.
    Task<DeviceList> devicesList(bool force = false);
    /// An empty name brings back the default one.
    Task<> cabinetRenameDevice(QString hwid, QString name);
    Task<> removeDevice(QString hwid);

    /// This computer's; none when it cannot be had.
    std::optional<QString> readOwnHwid() const;
    bool isNewDevice(const QString& hwid) const;
    void markDevicesSeen(bool notify = true);

private:
    Task<DeviceList> checkDeviceList();
    Task<DeviceList> getDevices(CabinetCall& call, bool withClients);
    void applyDeviceList(const DeviceList& list, std::optional<qint64> limit);
    void dropFromList(const QString& hwid);
    void checkDeviceCount(qint64 count);
    QSet<QString> listedHwids() const;
    void clear();

    Settings& settings_;
    AppState& state_;
    Desktop& desktop_;
    CabinetCalls& calls_;
    std::optional<Time> devicesFetchedAt_;
    AppDevices appDevicesCache_;
};

}  // namespace kivo
