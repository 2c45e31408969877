#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/choices.h"
#include "app/ui/shared/traffic/traffic_figures.h"

namespace kivo::ui {

class DeviceShareBlock;
class Label;
class ServerShareRow;
class ShareBar;

/// The traffic that this computer has counted, by server, over a chosen period. A server's row opens its days.
class DeviceTrafficView : public Box {
public:
    explicit DeviceTrafficView(const AppController& controller);

private:
    using Period = std::optional<int>;  ///< In days; none is all time.

    void refresh();
    QString subtitle() const;
    void showRanking(const ServerRanking& ranking);
    QString countryOf(const QString& serverName) const;

    const AppController& controller_;
    Period period_;
    std::optional<QString> expanded_;

    SegmentedChoice<Period>* periodChoice_;
    Label* subtitle_;
    Label* total_;
    Label* nothing_;
    ShareBar* shares_;
    std::vector<ServerShareRow*> rows_;
    ServerShareRow* rest_;
    DeviceShareBlock* deviceShare_;
};

}  // namespace kivo::ui
