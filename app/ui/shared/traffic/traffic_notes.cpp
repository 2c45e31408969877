/*
 * Supplies the texts that stand in for missing traffic figures, and the refresh rhythm of views
 * that show this device's counters.
 */
#include "app/ui/shared/traffic/traffic_notes.h"

#include "app/ui/kit/refresher.h"
#include "app/ui/shared/format.h"

namespace kivo::ui {

DaySeries accountDays(const Settings& settings)
{
    return settings.account ? settings.trafficDays : DaySeries();
}

// The order matters: being signed out outweighs an error, and an error outweighs a fetch in
// progress.
QString noDaysNote(const Settings& settings, const TrafficDays& fetcher)
{
    if (!settings.account)
        return i18n::tr("Статистика по дням доступна после входа в аккаунт");
    if (const auto& error = fetcher.trafficDaysError())
        return *error;
    if (fetcher.trafficDaysLoading())
        return {};
    return i18n::tr(settings.trafficDaysAt ? "За эти дни трафика не было" : "Данных пока нет");
}

QString countedSinceNote(const Settings& settings)
{
    if (!settings.usageSince)
        return i18n::tr("Появится после первого подключения. Считается на этом устройстве");
    return i18n::trArgs("На этом устройстве с {date}", {{"date", formatDate(*settings.usageSince)}});
}

void keepUsageFresh(QWidget* view, const AppController& controller, Action refresh)
{
    auto& refresher = keepFresh(view, std::move(refresh)).onChanged(controller.state);
    const auto followStatus = [&refresher, &connection = controller.connection] {
        refresher.every(connection.status() == VpnStatus::connected ? std::optional<Duration>(1s) : std::nullopt);
    };
    // The refresher is also the context object here, so the following ends with it. The direct
    // call below sets the rate for a view opened while already connected.
    QObject::connect(&controller.state, &AppState::changed, &refresher, followStatus);
    followStatus();
}

}  // namespace kivo::ui
