/*
 * Keeps the account's daily traffic series in the settings and renews it on demand.
 * refreshTrafficDays decides whether a fetch is due, and getTrafficDays sends the request and
 * stores what readDays makes of the answer. A failure only sets the error text, so the days stored
 * earlier stay, and a change of the account's caches clears them.
 */
#include "app/account/traffic_days.h"

#include "app/base/log.h"

namespace kivo {
namespace {

constexpr Duration kRetryPause = 600s;
/// The cabinet is asked for 90 days. More could crowd the settings past what their reader takes.
constexpr qsizetype kMostDays = 1000;

QList<TrafficDay> readDays(const Json& answer)
{
    constexpr qsizetype kDateLength = 10;  // A time may follow.
    QList<TrafficDay> days;
    for (const Json& entry : json::elements(json::member(answer, "days"))) {
        const QString date = field::text(entry, "date").value_or(QString()).left(kDateLength);
        if (const QDate day = QDate::fromString(date, Qt::ISODate); day.isValid())
            days.append({day, field::looseInteger(entry, "bytes").value_or(0)});
    }
    // Oldest first, which lets the cut below drop the oldest from the front: of 1003 days the
    // first 3 go.
    std::ranges::sort(days, {}, &TrafficDay::day);
    if (days.size() > kMostDays) {
        logLine(QString("cabinet: traffic by days: the oldest %1 days left out").arg(days.size() - kMostDays));
        days.remove(0, days.size() - kMostDays);
    }
    return days;
}

}  // namespace

TrafficDays::TrafficDays(Context context, CabinetCalls& calls, Account& account)
    : settings_(context.settings), state_(context.state), calls_(calls)
{
    connect(&account, &Account::cachesCleared, this, &TrafficDays::clearTrafficDays);
}

Task<> TrafficDays::refreshTrafficDays()
{
    // Calendar days are compared, not hours: a fetch at 23:59 makes another one due at midnight.
    const bool fetchedToday = settings_.trafficDaysAt && localDate(*settings_.trafficDaysAt) == localDate(now());
    if (!settings_.signedIn() || loading_ || trafficDaysRetryIn() > 0s || fetchedToday)
        co_return;

    // Set before the first wait, so a second call made meanwhile returns at once.
    loading_ = true;
    // Noted before the outcome is known, so that a failure starts the pause too.
    triedAt_ = now();
    error_.reset();
    state_.notify();
    try {
        co_await getTrafficDays();
    } catch (const SignInExpiredError&) {
        // The next refresh of the account deals with that.
    } catch (const CabinetError& error) {
        logLine("cabinet: traffic by days failed: " + error.text());
        error_ = error.text();
    }
    loading_ = false;
    state_.notify();
}

Duration TrafficDays::trafficDaysRetryIn() const
{
    // isRecent is false for an unset time, so the dereference is sound. A try 200 s ago leaves 400
    // s.
    return isRecent(triedAt_, kRetryPause) ? *triedAt_ + kRetryPause - now() : Duration::zero();
}

Task<> TrafficDays::getTrafficDays()
{
    auto call = co_await calls_.beginCabinetCall();
    const auto answer = co_await call.send(CabinetRequest::get("app/traffic/days?days=90"));
    if (!call.signedIn())
        co_return;
    if (answer.statusIn({404, 405}))
        throw TrafficDaysUnavailableError();
    settings_.trafficDays = readDays(readCabinetAnswer(answer));
    settings_.trafficDaysAt = now();
    settings_.save();
}

void TrafficDays::clearTrafficDays()
{
    settings_.trafficDays.clear();
    settings_.trafficDaysAt.reset();
    triedAt_.reset();
    error_.reset();
}

}  // namespace kivo
