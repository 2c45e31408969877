/*
 * Fades widgets and slides them open while the caller may change them at once. fadeOut() leaves a
 * picture of the old look over the widget, fadeIn() puts an opacity effect on the widget itself,
 * and crossFade() does both, which Stack uses to switch pages. Reveal animates a number between 0
 * and 1 that scales its height, and asks for a new layout in each frame.
 */
#include "app/ui/kit/transitions.h"

#include "app/ui/kit/display.h"
#include "app/ui/kit/paint.h"

#include <QGraphicsOpacityEffect>
#include <QResizeEvent>

namespace kivo::ui {
namespace {

bool mayFade(const QWidget* widget)
{
    return !reducedMotion() && isOnScreen(widget) && !widget->size().isEmpty();
}

/// Removes itself when it is over, since an effect makes every repaint dearer.
class FadeIn : public QGraphicsOpacityEffect {
public:
    FadeIn(QWidget* widget, Duration duration) : opacity_(widget, duration)
    {
        opacity_.onFrame = [this] { setOpacity(opacity_.value()); };
        opacity_.onDone = [widget] { widget->setGraphicsEffect(nullptr); };
        opacity_.animateTo(1);
    }

private:
    Tween opacity_;
};

// A sibling laid over the original, with a picture taken on construction, so the original may be
// hidden or changed right after. It lets the mouse through to what lies below and deletes itself
// once faded.
class Afterimage : public QWidget {
public:
    Afterimage(QWidget* original, Duration duration)
        : QWidget(original->parentWidget()), picture_(snapshot(original)), opacity_(this, duration, curve::kEaseOut, 1)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(original->geometry());
        show();
        opacity_.onDone = [this] { deleteLater(); };
        opacity_.animateTo(0);
    }

private:
    void paintEvent(QPaintEvent*) override
    {
        Painter painter(this);
        painter.setOpacity(opacity_.value());
        painter.drawPixmap(0, 0, picture_);
    }

    QPixmap picture_;
    Tween opacity_;
};

class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QWidget* widget, std::function<void(QSize)> adapt) : QObject(widget), adapt_(std::move(adapt))
    {
        widget->installEventFilter(this);
    }

private:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            adapt_(static_cast<QResizeEvent*>(event)->size());
        // The widget still handles the resize itself, after `adapt` has run.
        return false;
    }

    std::function<void(QSize)> adapt_;
};

}  // namespace

QPixmap snapshot(QWidget* widget)
{
    QPixmap picture = clearPicture(widget->size(), widget->devicePixelRatioF());
    if (!picture.isNull())
        widget->render(&picture, {}, {}, QWidget::DrawChildren);
    return picture;
}

void fadeIn(QWidget* widget, Duration duration)
{
    if (mayFade(widget))
        widget->setGraphicsEffect(new FadeIn(widget, duration));
}

void fadeOut(QWidget* widget, Duration duration)
{
    if (mayFade(widget) && widget->parentWidget())
        new Afterimage(widget, duration);
}

void crossFade(QWidget* widget, Duration duration)
{
    // The picture comes first, while the widget has its old look and no new effect on it.
    fadeOut(widget, duration);
    fadeIn(widget, duration);
}

Reveal::Reveal(QWidget* content, bool open) : content_(content), openness_(this, 220ms, curve::kEaseOutCubic, open)
{
    content->setParent(this);
    content->setVisible(open);
    openness_.onFrame = [this] {
        // isOpen() looks at the target and is false as soon as closing starts, so the running
        // animation keeps the content visible until it has slid shut.
        content_->setVisible(isOpen() || openness_.running());
        updateGeometry();
    };
}

void Reveal::setOpen(bool open)
{
    openness_.animateTo(open);
}

QSize Reveal::sizeHint() const
{
    const int width = openness_.value() > 0 ? preferredWidth(content_) : 0;
    return {width, heightForWidth(width)};
}

int Reveal::heightForWidth(int width) const
{
    // Content 200 high at an openness of 0.25 gives 50.
    return openness_.value() > 0 ? qRound(openness_.value() * heightFor(content_, width)) : 0;
}

bool Reveal::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        updateGeometry();
    // The content gets its full height, not the current height of the Reveal, so sliding cuts it
    // off instead of squeezing it.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show || event->type() == QEvent::Resize)
        content_->resize(width(), heightFor(content_, width()));
    return QWidget::event(event);
}

Stack::Stack(const Widgets& pages) : pages_(pages)
{
    for (QWidget* page : pages)
        setShown(add(expanded(page)), page == pages.front());
}

void Stack::setCurrent(int index)
{
    if (index == current_)
        return;
    // Must come before the pages change places, since it pictures the page being left.
    crossFade(this, 160ms);
    pages_.at(size_t(current_))->hide();
    current_ = index;
    pages_.at(size_t(current_))->show();
}

void onResize(QWidget* widget, std::function<void(QSize)> adapt)
{
    // The watcher is a child of the widget and goes with it.
    new ResizeWatcher(widget, std::move(adapt));
}

}  // namespace kivo::ui
