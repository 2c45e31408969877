/*
 * Paints a group's header from left to right: the arrow, the title, the count, and a rule across
 * the space that remains. A change of count or highlight requests a repaint only if the value
 * differs, while a tween carries the arrow between open and collapsed.
 */
#include "app/ui/main/servers/group_header.h"

#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

constexpr QMargins kPadding(2, 12, 4, 8);
constexpr int kArrowSize = 20;
constexpr int kMaxTitleWidth = 240;

}  // namespace

ServerGroupHeader::ServerGroupHeader(Text title, Action onTap) : Tappable(nullptr, std::move(onTap)), turn_(this, 150ms)
{
    title_.set(std::move(title));
    setFixedHeight(kPadding.top() + kArrowSize + kPadding.bottom());
    setCursor(Qt::OpenHandCursor);
}

void ServerGroupHeader::setContent(qsizetype count, bool collapsed)
{
    turn_.animateTo(collapsed);
    // The stored text starts empty, so even a first count of 0 registers as a change.
    if (const QString text = QString::number(count); std::exchange(count_, text) != text) {
        setAccessibleDescription(text);
        update();
    }
}

void ServerGroupHeader::setHighlighted(bool highlighted)
{
    if (std::exchange(highlighted_, highlighted) != highlighted)
        update();
}

void ServerGroupHeader::paintEvent(QPaintEvent*)
{
    QRect rest = rect() - kPadding;
    // Cuts a part off the left of the free space and skips the gap after it. Each call shifts the
    // next part, so the calls must stay in the painted order.
    const auto take = [&rest](int width, int gap) {
        const QRect part(rest.topLeft(), QSize(width, rest.height()));
        rest.setLeft(rest.left() + width + gap);
        return part;
    };
    const auto tinted = [this](const QColor& usual) { return highlighted_ ? color::kAccent : usual; };
    const TextStyle title = type::kBody.semibold().in(tinted(color::kText));

    Painter painter(this);
    // The focus ring needs the full width, so it comes before the first part is cut off.
    if (showsFocus(this))
        painter.drawFocusRing(rest.adjusted(-kPadding.left(), -4, kPadding.right(), 4), radius::kSmall);
    painter.drawIcon(take(kArrowSize, 4), Icon::expandMore, tinted(color::kMuted), -90 * turn_.value());
    painter.drawLabel(take(std::min(title.widthOf(title_.value()), kMaxTitleWidth), 6), title_.value(), title);
    painter.drawLabel(take(type::kCaption.widthOf(count_), 10).translated(0, 1), count_, type::kCaption);
    painter.fillRect(rest.left(), rest.center().y() + 1, rest.width(), highlighted_ ? 2 : 1, tinted(color::kOutline));
}

}  // namespace kivo::ui
