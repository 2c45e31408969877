#include "app/ui/kit/tooltip.h"

#include "app/ui/kit/label.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/paint.h"
#include "app/ui/kit/transitions.h"
#include "app/ui/kit/window.h"

#include <QEvent>
#include <QPointer>

#include <algorithm>

namespace kivo::ui {
namespace {

constexpr Duration kWait = 600ms;
constexpr int kEdge = 4;
constexpr int kMaxWidth = 280;
constexpr int kShadowRoom = 20;

int keptInside(int position, int size, int room)
{
    return std::clamp(position, kEdge, std::max(kEdge, room - size - kEdge));
}

QPoint centeredBelow(const PopupGeometry& at)
{
    const int below = popupOffset(at, 0).y();
    const bool fitsBelow = below > at.anchor.bottom();
    return {keptInside(at.anchor.center().x() - at.popup.width() / 2, at.popup.width(), at.overlay.width()),
            fitsBelow ? below
                      : keptInside(at.anchor.top() - 6 - at.popup.height(), at.popup.height(), at.overlay.height())};
}

/// The one tooltip of the window, waiting or shown.
class Bubble : public Box {
public:
    Bubble(QWidget* target, QRect area, Text text, PopupPlacement placement)
        : target_(target), label_(add(expanded(label({}, type::kSmall))))
    {
        setParent(Window::instance());
        setObjectName("tooltip");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        pad(kShadowRoom + 10, kShadowRoom + 6);
        hide();
        target->installEventFilter(this);
        QObject::connect(target, &QObject::destroyed, this, hideTooltip);
        wait_.startOnce(kWait, [=, this] { appear(area, text(), placement ? placement : centeredBelow); });
    }

    void dismiss()
    {
        wait_.stop();
        QObject::disconnect(target_, nullptr, this, nullptr);
        target_->removeEventFilter(this);
        discard(this);
    }

private:
    void appear(QRect area, const QString& text, const PopupPlacement& placement)
    {
        if (text.isEmpty())
            return;
        label_->setText(text);
        const QWidget* window = parentWidget();
        const int outerWidth =
            std::min(preferredWidth(this), std::min(kMaxWidth, window->width() - 2 * kEdge) + 2 * kShadowRoom);
        resize(outerWidth, heightFor(this, outerWidth));
        const QRect anchor(window->mapFromGlobal(target_->mapToGlobal(area.topLeft())), area.size());
        move(placement({anchor, body().size(), window->size()}) - body().topLeft());
        show();
        raise();
        fadeIn(this, 120ms);
    }

    QRect body() const { return rect().adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom); }

    void paintEvent(QPaintEvent*) override
    {
        Painter painter(this);
        painter.drawGlow(body(), 10, {alpha(color::kBlack, 0.4), 10, 0, {0, 4}});
        painter.drawSurface(body(), {color::kRaised, alpha(color::kAccent, 0.55), 10});
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            hideTooltip();
        return false;
    }

    QWidget* target_;
    Label* label_;
    Timer wait_;
};

QPointer<Bubble> bubble;

/// A widget's tooltip, kept as its child.
class Hint : public QObject {
public:
    explicit Hint(QWidget* widget)
        : QObject(widget),
          widget_(widget),
          description_(this, [widget](const QString& text) { describe(widget, text); })
    {
        setObjectName(kName);
        widget->installEventFilter(this);
    }

    static Hint& of(QWidget* widget)
    {
        QObject* existing = widget->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly);
        return existing ? static_cast<Hint&>(*existing) : *new Hint(widget);
    }

    void set(Text text, PopupPlacement placement)
    {
        description_.set(text);
        text_ = std::move(text);
        placement_ = std::move(placement);
    }

private:
    static constexpr char kName[] = "tooltip source";

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Enter && !text_().isEmpty())
            requestTooltip(widget_, widget_->rect(), text_, placement_);
        return false;
    }

    QWidget* widget_;
    BoundText description_;
    Text text_;
    PopupPlacement placement_;
};

}  // namespace

void describe(QWidget* widget, const QString& description)
{
    if (widget->inherits("QAbstractButton") && widget->accessibleName() == widget->accessibleDescription())
        widget->setAccessibleName(description);
    widget->setAccessibleDescription(description);
}

QPoint placePopup(const PopupGeometry& at)
{
    const int x = at.anchor.left() - 8 - at.popup.width();
    if (x < kEdge)
        return popupOffset(at, 0);
    const int y = at.anchor.top() + (at.anchor.height() - at.popup.height()) / 2;
    return {x, keptInside(y, at.popup.height(), at.overlay.height())};
}

QPoint popupOffset(const PopupGeometry& at, int gap)
{
    const int y = at.anchor.top() + at.anchor.height() + std::max(gap, 6);
    return {keptInside(at.anchor.left(), at.popup.width(), at.overlay.width()),
            keptInside(y, at.popup.height(), at.overlay.height())};
}

void setTooltip(QWidget* widget, Text text, PopupPlacement placement)
{
    Hint::of(widget).set(std::move(text), std::move(placement));
}

void requestTooltip(QWidget* widget, QRect area, Text text, PopupPlacement placement)
{
    hideTooltip();
    if (Window::instance())
        bubble = new Bubble(widget, area, std::move(text), std::move(placement));
}

void hideTooltip()
{
    if (Bubble* shown = std::exchange(bubble, nullptr); shown && Window::instance())
        shown->dismiss();
}

}  // namespace kivo::ui
