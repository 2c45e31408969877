#pragma once

#include "app/base/clock.h"
#include "app/base/json.h"

namespace kivo {

/// One of two accounts that can be merged.
struct MergeAccountSummary {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> tariff;
    std::optional<Time> end;
    bool active = false;
    bool trial = false;
    std::optional<double> trafficLimitGb;
    std::optional<double> trafficUsedGb;
    std::optional<qint64> deviceLimit;
    qint64 balanceKopeks = 0;
};

struct MergeOffer {
    MergeAccountSummary primary;    ///< The signed-in account.
    MergeAccountSummary secondary;  ///< The one that the Telegram user already has.

    /// Throws UnreadableAnswerError.
    static MergeOffer read(const Json& answer);

    /// The account whose subscription is more worth keeping: an active one, then one that lasts longer.
    const MergeAccountSummary& suggested() const;
};

}  // namespace kivo
