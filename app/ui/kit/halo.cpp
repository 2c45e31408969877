/*
 * Paints glows outside the widgets they belong to, in two ways. Halo is a sibling stacked under
 * its target, and an event filter makes it copy the target's geometry after each move or resize.
 * GlowUnder paints in an ancestor chosen by canvas, a choice that depends on the current glow's
 * reach.
 */
#include "app/ui/kit/halo.h"

#include "app/ui/kit/scroll_area.h"

#include <QEvent>
#include <QtMath>

namespace kivo::ui {

// The room is equal on all sides, so it covers an offset in either direction: blur 10, spread 2
// and offset (0, 4) give 15 + 2 + 4 = 21 pixels.
Halo::Halo(QWidget* target, double radius, const Glow& glow, Duration fade)
    : QWidget(target->parentWidget()),
      radius_(radius),
      glow_(glow),
      room_(QMargins() + qCeil(1.5 * glow.blur + glow.spread + glow.offset.manhattanLength())),
      strength_(this, fade)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    stackUnder(target);
    follow(target);
    target->installEventFilter(this);
    show();
}

bool Halo::eventFilter(QObject* target, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        follow(static_cast<QWidget*>(target));
    return false;
}

void Halo::follow(const QWidget* target)
{
    setGeometry(target->geometry() + room_);
}

void Halo::paintEvent(QPaintEvent*)
{
    if (strength_.value() <= 0)
        return;
    Painter painter(this);
    painter.setOpacity(strength_.value());
    painter.drawGlow(rect() - room_, radius_, glow_);
}

GlowUnder::GlowUnder(QWidget* target, double radius) : Decoration(target, Place::behind), radius_(radius) {}

void GlowUnder::setGlow(std::optional<Glow> glow)
{
    if (glow_.has_value() || glow.has_value()) {
        glow_ = glow;
        follow();  // It may need another canvas.
        update();
    }
}

QWidget* GlowUnder::canvas() const
{
    const ScrollArea* area = ScrollArea::around(target());
    const QWidget* last = area ? area->content() : target()->window();
    const int room = glow_ ? qCeil(1.5 * glow_->blur + glow_->spread) : 0;
    QWidget* canvas = target()->parentWidget();
    // Climbs until an ancestor holds the target plus the room around it, but no further than the
    // scroll content or the window, even if the glow is clipped there. Without a glow the room is
    // 0.
    while (canvas && canvas != last && canvas->parentWidget()) {
        const QRect place(target()->mapTo(canvas, QPoint()), target()->size());
        if (canvas->rect().contains(place + QMargins(room, room, room, room)))
            break;
        canvas = canvas->parentWidget();
    }
    return canvas;
}

void GlowUnder::paintEvent(QPaintEvent*)
{
    if (glow_)
        Painter(this).drawGlow(targetRect(), radius_, *glow_);
}

}  // namespace kivo::ui
