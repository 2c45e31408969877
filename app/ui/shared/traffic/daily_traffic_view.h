/*
 * Shows daily traffic over a period picked from a segmented choice. The view itself holds the
 * period and the picked day, and passes its figures between methods as PeriodSummary and DaySeries
 * values.
 */
#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/choices.h"
#include "app/ui/shared/traffic/traffic_figures.h"

namespace kivo::ui {

class DayBars;
class DayUsageRows;
class Label;
class StatTile;
class TrafficForecastCard;

/// The account's traffic by day over a chosen period, with today's traffic on this device and the forecast.
class DailyTrafficView : public Box {
public:
    explicit DailyTrafficView(AppController& controller);

private:
    QWidget* makeSummary();
    void refresh();
    void showSummary(const PeriodSummary& summary);
    void showRange(const DaySeries& days);

    // Held by reference, so the controller has to outlive this view.
    AppController& controller_;
    int period_ = 30;
    std::optional<QDate> picked_;

    // The widget pointers have no initialisers, so the constructor must set them before any method
    // reads them.
    SegmentedChoice<int>* periodChoice_;
    QWidget* summary_;
    StatTile* average_;
    StatTile* top_;
    StatTile* total_;
    Label* change_;
    Label* range_;
    DayBars* bars_;
    Label* note_;
    QWidget* noteLine_;
    Label* today_;
    TrafficForecastCard* forecast_;
    QWidget* forecastSlot_;
    DayUsageRows* rows_;
    QWidget* rowsSection_;
    Label* updated_;
    QWidget* spinner_;
    QWidget* footer_;
};

}  // namespace kivo::ui
