/*
 * Lets a card be dragged left to uncover an action of 120 pixels at the right edge. The event
 * filter on the card turns presses, moves and releases into a drag that sets offset_; its frames
 * call showOffset, which lays the row out again, with SwipeLayout reading the same offset. When a
 * drag ends, the row reports the wanted state through onOpenChanged_ and itself returns to the
 * state last given to setOpen.
 */
#include "app/ui/kit/swipe_row.h"

#include "app/ui/kit/layout.h"
#include "app/ui/kit/paint.h"

#include <QAbstractButton>
#include <QMouseEvent>

#include <algorithm>

namespace kivo::ui {
namespace {

constexpr double kActionWidth = 120;
constexpr double kSlop = 8;
constexpr double kFlingSpeed = 400;  // Pixels a second.
constexpr Duration kFlingSpan = 100ms;

/// The card at its offset, over the action at the right edge.
class SwipeLayout : public Arrangement {
public:
    SwipeLayout(QWidget* owner, const QWidget* card, const Tween& offset)
        : Arrangement(owner), card_(card), offset_(offset)
    {}

private:
    int naturalWidth() const override { return preferredWidth(card_); }

    std::vector<QRect> arrange(int width, std::optional<int>) const override
    {
        const int height = heightFor(card_, width);
        std::vector<QRect> rects;
        for (const QWidget* child : children()) {
            rects.push_back(child == card_ ? QRect(qRound(offset_.value()), 0, width, height)
                                           : QRect(width - int(kActionWidth), 0, int(kActionWidth), height));
        }
        return rects;
    }

    const QWidget* card_;
    // The row's own tween by reference, so each arrangement uses the current offset.
    const Tween& offset_;
};

}  // namespace

SwipeToRevealRow::SwipeToRevealRow(QAbstractButton* card, QWidget* action, std::function<void(bool)> onOpenChanged)
    : card_(card), action_(action), onOpenChanged_(std::move(onOpenChanged)), offset_(this, 180ms, curve::kEaseOutCubic)
{
    auto* layout = new SwipeLayout(this, card, offset_);
    layout->insert(0, action);
    layout->insert(1, card);
    action->hide();
    card->installEventFilter(this);
    offset_.onFrame = [this] { showOffset(); };
}

void SwipeToRevealRow::setOpen(bool open)
{
    open_ = open && swipeable_;
    // During a drag the card stays with the pointer; endDrag applies the stored state.
    if (!dragging_)
        offset_.animateTo(open_ ? -kActionWidth : 0);
}

void SwipeToRevealRow::setSwipeable(bool swipeable)
{
    swipeable_ = swipeable;
    if (swipeable)
        return;
    // The drag is dropped before setOpen, which would not animate during one.
    grip_.reset();
    dragging_ = false;
    setOpen(false);
}

bool SwipeToRevealRow::eventFilter(QObject*, QEvent* event)
{
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse || !swipeable_)
        return false;
    // Handled ahead of the button check, since a move reports no button of its own. A true result
    // keeps the move from the card.
    if (event->type() == QEvent::MouseMove)
        return grip_ && mouse->buttons().testFlag(Qt::LeftButton) && dragTo(mouse->globalPosition());
    if (mouse->button() != Qt::LeftButton)
        return false;

    if (event->type() == QEvent::MouseButtonRelease) {
        endDrag(mouse->globalPosition());
    } else {
        grip_ = mouse->globalPosition();
        recent_.clear();
        record(*grip_);
    }
    return false;
}

bool SwipeToRevealRow::dragTo(QPointF point)
{
    const QPointF moved = point - *grip_;
    // Measured from the press until the drag starts: 10 across and 4 down starts it, 10 across and
    // 12 down does not. Later moves are measured from the one before.
    if (!dragging_ && std::abs(moved.x()) < std::max(kSlop, std::abs(moved.y())))
        return false;
    dragging_ = true;
    card_->setDown(false);  // The release is no click any more.
    grip_ = point;
    record(point);
    offset_.jumpTo(std::clamp(offset_.value() + moved.x(), -kActionWidth, 0.0));
    return true;
}

void SwipeToRevealRow::endDrag(QPointF point)
{
    grip_.reset();
    if (!std::exchange(dragging_, false))
        return;
    record(point);
    const std::chrono::duration<double> span = recent_.back().time - recent_.front().time;
    // 50 pixels to the left in 0.1 s is 500 a second and opens the row even short of half way. A
    // zero span, as after holding still, is no fling.
    const bool flung = span > 0s && (recent_.front().x - point.x()) / span.count() > kFlingSpeed;
    const bool open = flung || offset_.value() < -kActionWidth / 2;
    setOpen(open_);
    onOpenChanged_(open);
}

void SwipeToRevealRow::record(QPointF point)
{
    recent_.push_back({Clock::current().steady(), point.x()});
    // The newest sample is never dropped, as its distance to itself is zero, so recent_ is not
    // left empty.
    while (recent_.back().time - recent_.front().time > kFlingSpan)
        recent_.pop_front();
}

void SwipeToRevealRow::showOffset()
{
    action_->setVisible(offset_.value() < 0);
    layout()->setGeometry(rect());
    update();
}

void SwipeToRevealRow::paintEvent(QPaintEvent*)
{
    if (offset_.value() >= 0)
        return;
    // The panel reaches under the card, to fill the space at its round corners.
    const QRectF panel = QRectF(rect()).adjusted(width() + offset_.value() - 2 * radius::kTile, 0, 0, 0);
    Painter(this).fillRounded(panel, radius::kTile, alpha(color::kError, 0.9));
}

}  // namespace kivo::ui
