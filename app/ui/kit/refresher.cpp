/*
 * Runs a view's refresh function when something asks for it and the view can be seen. request
 * marks a run as due and puts it off to the next turn of the event loop; runIfDue carries it out,
 * or leaves it due until a show event or signal tries again.
 */
#include "app/ui/kit/refresher.h"

#include "app/core/i18n.h"
#include "app/ui/kit/display.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace kivo::ui {

Refresher::Refresher(QWidget* view, Action refresh) : QObject(view), view_(view), refresh_(std::move(refresh))
{
    QObject::connect(&i18n::languageNotifier(), &i18n::LanguageNotifier::changed, this, &Refresher::request);
    QObject::connect(&display(), &Display::windowShown, this, &Refresher::runIfDue);
    view->installEventFilter(this);
    refresh_();
}

Refresher& Refresher::every(std::optional<Duration> period)
{
    return paced([period] { return period; });
}

Refresher& Refresher::paced(std::function<std::optional<Duration>()> period)
{
    period_ = std::move(period);
    armTicker();
    return *this;
}

void Refresher::request()
{
    // Only the first request of a burst starts the timer.
    if (!std::exchange(due_, true))
        nextTurn_.startOnce(0ms, [this] { runIfDue(); });
}

bool Refresher::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Show)
        runIfDue();
    else if (event->type() == QEvent::ParentChange && due_)
        nextTurn_.startOnce(0ms, [this] { runIfDue(); });
    return false;
}

void Refresher::runIfDue()
{
    if (!due_)
        return;
    QWidget* place = view_->parentWidget() ? view_->parentWidget() : view_;
    if (!isOnScreen(place)) {
        // The parent is watched because the view may be hidden by its own refresh. Installing the
        // same filter again doesn't double it.
        place->installEventFilter(this);
        return;
    }
    // Cleared before the refresh, so that a request made during it leads to another run.
    due_ = false;
    armTicker();
    refresh_();
}

void Refresher::armTicker()
{
    if (const auto period = period_ ? period_() : std::nullopt)
        ticker_.startOnce(*period, [this] { request(); });
    else
        ticker_.stop();
}

Refresher& keepFresh(QWidget* view, Action refresh)
{
    // The view is the QObject parent and deletes the refresher.
    return *new Refresher(view, std::move(refresh));
}

}  // namespace kivo::ui
