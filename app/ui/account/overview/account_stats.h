#pragma once

#include "app/model/subscription_result.h"
#include "app/ui/kit/segment_bar.h"

namespace kivo::ui {

/// One figure of the account, as a tile of the summary card shows it.
struct AccountStat {
    QString value = {};
    QString suffix = {};
    QColor valueColor = color::kText;
    SegmentBar::Level bar = {};
    /// The figure as a sentence, for a tooltip or the header of a menu.
    QString summary = {};

    bool operator==(const AccountStat&) const = default;
};

AccountStat termStat(std::optional<Time> expiry, Time now);
AccountStat trafficStat(const SubscriptionInfo& info);
/// A limit below 1 is none. `warn` turns the value and the bar orange.
AccountStat devicesStat(qint64 count, std::optional<qint64> limit, bool warn);

}  // namespace kivo::ui
