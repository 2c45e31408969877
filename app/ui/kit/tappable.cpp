#include "app/ui/kit/tappable.h"

#include "app/ui/kit/keyboard.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/paint.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

namespace kivo::ui {

Tappable::Tappable(QWidget* content, Action action) : hover_(this, 120ms)
{
    if (content)
        setOnlyChild(this, content);
    setAction(std::move(action));
    QObject::connect(this, &QAbstractButton::clicked, this, [this] {
        if (responds())
            Action{action_}();  // A copy, since the action may replace itself.
    });
}

void Tappable::setAction(Action action)
{
    const bool changesLook = bool(action) != bool(action_);
    action_ = std::move(action);
    setFocusPolicy(action_ ? Qt::TabFocus : Qt::NoFocus);
    if (!changesLook)
        return;
    if (action_)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

void Tappable::setPaused(bool paused)
{
    paused_ = paused;
    update();
}

Tappable* Tappable::on(const Surface& surface)
{
    surface_ = surface;
    update();
    return this;
}

Tappable* Tappable::washed(Wash wash)
{
    wash_ = wash;
    update();
    return this;
}

double Tappable::opacity() const
{
    return opacityOf(this);
}

void Tappable::paintEvent(QPaintEvent*)
{
    Painter painter(this);
    painter.setOpacity(opacity());
    const Surface surface = currentSurface();
    painter.drawSurface(rect(), surface);
    if (responds() && isEnabled())
        painter.fillRounded(rect(), surface.radius, alpha(inkColor(), isDown() ? wash_.press : wash_.hover * hover()));
    paintContent(painter);
    if (showsFocus(this))
        painter.drawFocusRing(rect(), surface.radius, inkColor());
}

void Tappable::enterEvent(QEnterEvent*)
{
    hover_.animateTo(1);
}

void Tappable::leaveEvent(QEvent*)
{
    hover_.animateTo(0);
}

void Tappable::hideEvent(QHideEvent*)
{
    hover_.jumpTo(0);
}

void Tappable::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(*event))
        click();
    else if (event->key() == Qt::Key_Space)
        QAbstractButton::keyPressEvent(event);
    else
        event->ignore();  // Arrows belong to the menu or scroll area around.
}

void Tappable::contextMenuEvent(QContextMenuEvent* event)
{
    event->setAccepted(bool(menuAction_));
    if (const auto action = menuAction_)
        action(event->globalPos());
}

bool Tappable::hitButton(const QPoint& position) const
{
    return action_ && rect().contains(position);
}

Tappable* tappable(QWidget* content, Action action)
{
    return new Tappable(content, std::move(action));
}

}  // namespace kivo::ui
