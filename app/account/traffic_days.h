#pragma once

#include "app/account/account.h"

namespace kivo {

/// The account's traffic of the last 90 days, fetched at most once a calendar day. The series and its time are
/// `Settings::trafficDays` and `Settings::trafficDaysAt`.
class TrafficDays : public QObject {
public:
    TrafficDays(Context context, CabinetCalls& calls, Account& account);

    /// Fetches when that is due, so a view may call it whenever it is shown. Never fails.
    Task<> refreshTrafficDays();

    bool trafficDaysLoading() const { return loading_; }
    const std::optional<QString>& trafficDaysError() const { return error_; }
    /// How long until the next attempt is allowed.
    Duration trafficDaysRetryIn() const;

private:
    Task<> getTrafficDays();
    void clearTrafficDays();

    Settings& settings_;
    AppState& state_;
    CabinetCalls& calls_;
    bool loading_ = false;
    std::optional<Time> triedAt_;
    std::optional<QString> error_;
};

}  // namespace kivo
