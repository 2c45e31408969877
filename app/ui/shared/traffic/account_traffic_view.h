#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

class DateLine;
class DayBars;
class Label;

/// The home page's card of the account's last 30 reported days. A day stays picked while the pointer is on the card.
class AccountTrafficView : public Box {
public:
    explicit AccountTrafficView(AppController& controller);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent*) override { pick(std::nullopt); }

private:
    void pick(std::optional<QDate> day);
    void refresh();

    const Settings& settings_;
    TrafficDays& fetcher_;
    std::optional<QDate> picked_;
    Label* value_;
    Label* note_;
    DayBars* bars_;
    DateLine* dates_;
    QWidget* chart_;
};

}  // namespace kivo::ui
