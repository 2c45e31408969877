/*
 * Keeps a decoration around its target although it is a child of another widget, the canvas. A
 * PlacementWatcher filters the events of the target and its ancestors and calls follow(), which
 * takes the current canvas, geometry and visibility anew. Hiding the target is handled apart, by
 * the decoration's own event filter.
 */
#include "app/ui/kit/decoration.h"

#include "app/ui/kit/scroll_area.h"

#include <QEvent>
#include <QPointer>

namespace kivo::ui {
namespace {

class PlacementWatcher : public QObject {
public:
    PlacementWatcher(QWidget* widget, QObject* receiver, Action action)
        : QObject(receiver), widget_(widget), action_(std::move(action))
    {
        watchAncestry();
    }

private:
    /// Former ancestors stay watched, which costs a spare call at most.
    void watchAncestry()
    {
        // Installing a filter twice on one object just moves it to the front in Qt, so walking the
        // chain again doubles no calls.
        for (QWidget* watched = widget_; watched; watched = watched->parentWidget())
            watched->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ParentChange:
            // The new ancestors must be watched too, or their later moves would go unnoticed.
            watchAncestry();
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            if (widget_)
                action_();
            break;
        default:
            break;
        }
        return false;
    }

    // The watcher belongs to the receiver and can outlive the widget; this then turns null.
    QPointer<QWidget> widget_;
    Action action_;
};

}  // namespace

void onPlacementChanged(QWidget* widget, QObject* receiver, Action action)
{
    new PlacementWatcher(widget, receiver, std::move(action));
}

QWidget* canvasAround(const QWidget* widget)
{
    const ScrollArea* area = ScrollArea::around(widget);
    return area ? area->content() : widget->parentWidget();
}

Decoration::Decoration(QWidget* target, Place place) : target_(target), place_(place)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The canvas owns the decoration, so the target's end would not remove it by itself.
    QObject::connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    target->installEventFilter(this);
    onPlacementChanged(target, this, [this] { follow(); });
    follow();
}

bool Decoration::eventFilter(QObject*, QEvent* event)
{
    // A spontaneous hide comes from the window system, as on minimising, and needs no change here.
    if (event->type() == QEvent::Hide && !event->spontaneous())
        hide();
    return false;
}

void Decoration::follow()
{
    QWidget* canvas = this->canvas();
    if (!canvas)
        return hide();  // The target is not placed yet; it is followed once it is.
    if (canvas != parentWidget()) {
        // setParent hides the widget and puts it on top of its new siblings; hence the lowering
        // here and the setVisible at the end.
        setParent(canvas);
        if (place_ == Place::behind)
            lower();
    }
    const QRect target(target_->mapTo(canvas, QPoint()), target_->size());
    // A target of 80 x 40 at (100, 50) gives 144 x 104 at (68, 18); targetRect takes the margin
    // off again.
    setGeometry(target.adjusted(-kReach, -kReach, kReach, kReach));
    setVisible(target_->isVisibleTo(canvas) && !target.isEmpty());
}

}  // namespace kivo::ui
