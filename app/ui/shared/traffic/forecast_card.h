#pragma once

#include "app/ui/kit/layout.h"
#include "app/ui/shared/traffic/traffic_forecast.h"

namespace kivo::ui {

class Label;
class RemainingTrafficChart;

/// What is left of the traffic limit, its course over the period, and whether it will last. Hidden without a forecast.
class TrafficForecastCard : public Box {
public:
    TrafficForecastCard();

    void setForecast(const std::optional<TrafficForecast>& forecast);

private:
    Label* left_;
    Label* reset_;
    RemainingTrafficChart* chart_;
    Label* verdict_;
    Box* verdictBox_;
    Label* budget_;
};

}  // namespace kivo::ui
