#include "app/ui/kit/label.h"

#include "app/ui/kit/keyboard.h"
#include "app/ui/kit/paint.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kivo::ui {

Label::Label(Text text, const TextStyle& style)
    : text_(this,
            [this](const QString& value) {
                QLabel::setText(value);
                anchor_ = cursor_ = 0;
                relayout();
            }),
      style_(style)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setText(std::move(text));
}

void Label::setTextStyle(const TextStyle& style)
{
    const TextStyle before = std::exchange(style_, style);
    if (before.in(style.color) != style)
        relayout();
    else if (before != style)
        update();
}

Label* Label::lines(int count)
{
    if (std::exchange(maxLines_, count) != count)
        relayout();
    return this;
}

Label* Label::align(Qt::Alignment horizontal)
{
    alignment_ = horizontal;
    relayout();
    return this;
}

Label* Label::selectable()
{
    selectable_ = true;
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    return this;
}

Label* Label::link(Text part, Action action)
{
    links_.push_back({std::move(part), std::move(action)});
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    return this;
}

int Label::lineCountAt(int width) const
{
    return text().isEmpty() ? 0 : layOut(width)->lineCount();
}

QSize Label::sizeHint() const
{
    if (naturalWidth_ < 0) {
        naturalWidth_ = 0;
        for (const QString& line : text().split('\n', Qt::SkipEmptyParts))
            naturalWidth_ = std::max(naturalWidth_, style_.widthOf(line) + 1);
    }
    return {naturalWidth_, text().isEmpty() ? 0 : style_.linePixels()};
}

int Label::heightForWidth(int width) const
{
    if (maxLines_ == 1)
        return sizeHint().height();
    const int count = lineCountAt(width);
    return (maxLines_ > 0 ? std::min(count, maxLines_) : count) * style_.linePixels();
}

void Label::relayout()
{
    shown_.reset();
    naturalWidth_ = -1;
    updateGeometry();
    update();
}

std::unique_ptr<QTextLayout> Label::layOut(int width) const
{
    auto layout = std::make_unique<QTextLayout>(text().replace('\n', QChar::LineSeparator), style_.font());
    QTextOption option(alignment_);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        const double middle = (line.lineNumber() + 0.5) * style_.linePixels();
        line.setPosition({0, style_.baselineAround(middle) - line.ascent()});
    }
    layout->endLayout();
    return layout;
}

const QTextLayout& Label::shownLayout() const
{
    if (std::exchange(shownWidth_, width()) != width() || !shown_)
        shown_ = layOut(width());
    return *shown_;
}

QList<QTextLayout::FormatRange> Label::highlights() const
{
    QList<QTextLayout::FormatRange> ranges;
    for (const Link& link : links_) {
        const QString part = link.part();
        QTextCharFormat format;
        format.setForeground(color::kAccent);
        if (showsFocus(this) && &link == &links_.front())
            format.setBackground(alpha(color::kAccent, 0.25));
        if (const auto start = text().indexOf(part); start >= 0)
            ranges.append({int(start), int(part.size()), format});
    }
    if (anchor_ != cursor_) {
        QTextCharFormat format;
        format.setBackground(alpha(color::kAccent, 0.35));
        ranges.append({std::min(anchor_, cursor_), std::abs(cursor_ - anchor_), format});
    }
    return ranges;
}

void Label::paintEvent(QPaintEvent*)
{
    const QTextLayout& layout = shownLayout();
    const bool cut = maxLines_ > 0 && layout.lineCount() > maxLines_;
    const int lineHeight = style_.linePixels();
    const int top = std::max(0, height() - (cut ? maxLines_ : layout.lineCount()) * lineHeight) / 2;

    Painter painter(this);
    painter.setOpacity(opacityOf(this));
    painter.setPen(style_.color);
    if (!cut) {
        layout.draw(&painter, QPointF(0, top), highlights());
        return;
    }
    for (int index = 0; index < maxLines_ - 1; ++index)
        layout.lineAt(index).draw(&painter, QPointF(0, top));
    QString rest = text().mid(layout.lineAt(maxLines_ - 1).textStart());
    if (rest.contains('\n')) {
        rest = rest.section('\n', 0, 0);
        while (rest.endsWith('.'))  // The ellipsis takes the place of a full stop, rather than following it.
            rest.chop(1);
        rest += "…";
    }
    painter.drawLabel(QRectF(0, top + (maxLines_ - 1) * lineHeight, width(), lineHeight), rest, style_, alignment_);
}

int Label::positionAt(QPointF point) const
{
    const QTextLayout& layout = shownLayout();
    const int index = std::clamp(int(point.y()) / style_.linePixels(), 0, layout.lineCount() - 1);
    return layout.lineAt(index).xToCursor(point.x());
}

const Label::Link* Label::linkAt(QPointF point) const
{
    const int position = positionAt(point);
    if (std::abs(shownLayout().lineForTextPosition(position).cursorToX(position) - point.x()) > style_.size)
        return nullptr;  // Beside the text.
    for (const Link& link : links_) {
        const QString part = link.part();
        const auto start = text().indexOf(part);
        if (start >= 0 && position >= start && position <= start + part.size())
            return &link;
    }
    return nullptr;
}

void Label::select(int anchor, int cursor)
{
    anchor_ = anchor;
    cursor_ = cursor;
    update();
}

void Label::mousePressEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    event->setAccepted(event->button() == Qt::LeftButton && (selectable_ || (!links_.empty() && linkAt(point))));
    if (event->isAccepted() && selectable_)
        select(positionAt(point), positionAt(point));
}

void Label::mouseMoveEvent(QMouseEvent* event)
{
    const bool selecting = selectable_ && event->buttons() & Qt::LeftButton;
    event->setAccepted(selecting);
    if (selecting)
        select(anchor_, positionAt(event->position()));
    else if (!links_.empty())
        setCursor(linkAt(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    const bool mayFollow = event->button() == Qt::LeftButton && !links_.empty() && rect().contains(event->pos());
    const Link* link = mayFollow ? linkAt(event->position()) : nullptr;
    event->setAccepted(link != nullptr);
    if (link)
        Action(link->action)();
}

void Label::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (selectable_)
        select(0, int(text().size()));
    else
        mousePressEvent(event);
}

void Label::keyPressEvent(QKeyEvent* event)
{
    if (selectable_ && event->matches(QKeySequence::SelectAll))
        select(0, int(text().size()));
    else if (anchor_ != cursor_ && event->matches(QKeySequence::Copy))
        QGuiApplication::clipboard()->setText(text().mid(std::min(anchor_, cursor_), std::abs(cursor_ - anchor_)));
    else if (!links_.empty() && isEnter(*event))
        Action(links_.front().action)();
    else
        event->ignore();
}

void Label::focusOutEvent(QFocusEvent*)
{
    select(0, 0);
}

Label* label(Text text, const TextStyle& style)
{
    return new Label(std::move(text), style);
}

}  // namespace kivo::ui
