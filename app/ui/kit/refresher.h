#pragma once

#include "app/base/clock.h"
#include "app/ui/kit/text.h"

#include <QObject>

#include <optional>

class QWidget;

namespace kivo::ui {

/// Keeps a view up to date by running its refresh function: at once, after a language change and after the signals
/// given to `on`. Signals in a burst cause one run. Nothing runs while the view's parent is off screen, and one run
/// catches up when it returns; so a view may hide and show itself in its refresh.
class Refresher : public QObject {
public:
    Refresher(QWidget* view, Action refresh);

    template <class Sender, class Signal>
    Refresher& on(const Sender& sender, Signal signal)
    {
        QObject::connect(&sender, signal, this, [this] { request(); });
        return *this;
    }
    /// Follows the `changed` signal of each sender.
    template <class... Senders>
    Refresher& onChanged(const Senders&... senders)
    {
        (on(senders, &Senders::changed), ...);
        return *this;
    }
    /// Also refreshes whenever `period` has passed since the last run; none stops that.
    Refresher& every(std::optional<Duration> period);
    /// The same with a period that is asked for anew at each run, as a countdown needs.
    Refresher& paced(std::function<std::optional<Duration>()> period);

    void request();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void runIfDue();
    void armTicker();

    QWidget* view_;
    Action refresh_;
    bool due_ = false;
    std::function<std::optional<Duration>()> period_;
    Timer nextTurn_;
    Timer ticker_;
};

/// Call it last in a view's constructor: `keepFresh(this, [this] { refresh(); }).onChanged(context.state);`
Refresher& keepFresh(QWidget* view, Action refresh);

}  // namespace kivo::ui
