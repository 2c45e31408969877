/*
 * Lays out, paints and handles input for plain text with a QTextLayout in place of QLabel's own
 * rendering. Changes that can move the text go through relayout, which drops the cached layout and
 * natural width; shownLayout and sizeHint rebuild them on demand. Painting and hit testing share
 * the cached layout, while the measuring calls build their own for the width asked. Positions in a
 * layout are valid in text() too, because every substitution made before the layout swaps one
 * character for one.
 */
#include "app/ui/kit/label.h"

#include "app/ui/kit/keyboard.h"
#include "app/ui/kit/paint.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace kivo::ui {

Label::Label(Text text, const TextStyle& style)
    : text_(this,
            [this](const QString& value) {
                QLabel::setText(value);
                // The old offsets could lie past the end of the new text.
                anchor_ = cursor_ = 0;
                relayout();
            }),
      style_(style)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // The callback above uses members declared after text_, so the first text is set here, when
    // they all exist.
    setText(std::move(text));
}

void Label::setTextStyle(const TextStyle& style)
{
    // Gives the old style the new colour before comparing. If a difference remains, it may change
    // the measurements; if only the colour changed, a repaint is enough, because the layout holds
    // no colour.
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
    // Without tracking, moves arrive only while a button is down, and the hand cursor would not
    // appear on hover.
    setMouseTracking(true);
    return this;
}

int Label::lineCountAt(int width) const
{
    // QTextLayout makes one line even of an empty text, hence the explicit 0.
    return text().isEmpty() ? 0 : layOut(width)->lineCount();
}

QSize Label::sizeHint() const
{
    // A negative width means not measured since the last relayout. The hint is the widest
    // paragraph unwrapped, plus one pixel, and the height of a single line however many paragraphs
    // there are; heightForWidth gives the height of the wrapped text.
    if (naturalWidth_ < 0) {
        naturalWidth_ = 0;
        for (const QString& line : text().split('\n', Qt::SkipEmptyParts))
            naturalWidth_ = std::max(naturalWidth_, style_.widthOf(line) + 1);
    }
    return {naturalWidth_, text().isEmpty() ? 0 : style_.linePixels()};
}

int Label::heightForWidth(int width) const
{
    // With a limit of one line the width has no effect on the height, so no layout is built.
    if (maxLines_ == 1)
        return sizeHint().height();
    const int count = lineCountAt(width);
    return (maxLines_ > 0 ? std::min(count, maxLines_) : count) * style_.linePixels();
}

void Label::relayout()
{
    // shownWidth_ is left alone, so it is the empty pointer that makes shownLayout rebuild at an
    // unchanged width.
    shown_.reset();
    naturalWidth_ = -1;
    updateGeometry();
    update();
}

namespace {

/// A dash never starts a line, a word of one letter never ends one ("a message"), nor does a Russian word of two ("не
/// подтверждена"), and a number stays with the word after it ("+7 days", "30 s"): the blank between them does not
/// break. Words kept together that are wider than a line keep their blanks, so that they break there and not inside a
/// word ("149 ГБ из 200 ГБ"). The text keeps its length, so that positions in it stay valid.
QString withWordsKept(const QString& text, const TextStyle& style, int width)
{
    // The lookarounds keep the neighbours out of the match. Each match is therefore the blank
    // alone, and replacing it with one no-break space keeps the length.
    static const QRegularExpression kept(QStringLiteral(
        "(?<=^\\p{L}|\\s\\p{L}|^\\p{Cyrillic}{2}|\\s\\p{Cyrillic}{2}) (?=\\S)|(?<=\\d) (?=\\p{L})| (?=\u2014)"));
    QString joined = text;
    joined.replace(kept, QStringLiteral("\u00A0"));
    if (joined == text)
        return joined;
    const QFontMetricsF metrics(style.font());
    const auto breaks = [](QChar character) { return character == u' ' || character == QChar::LineSeparator; };
    // Visits each run between the blanks that may still break and undoes the joins in runs that
    // are too wide. In "149 ГБ из 200 ГБ" all four blanks get joined, which makes one run of 16
    // characters; if that exceeds the width, all four become ordinary blanks again.
    for (qsizetype start = 0, end = 0; start < joined.size(); start = end + 1) {
        end = start;
        while (end < joined.size() && !breaks(joined.at(end)))
            ++end;
        const QStringView run = QStringView(joined).mid(start, end - start);
        if (run != QStringView(text).mid(start, end - start) && metrics.horizontalAdvance(run.toString()) > width)
            for (qsizetype index = start; index < end; ++index)
                joined[index] = text.at(index);
    }
    return joined;
}

bool endsParagraph(const QTextLayout& layout, int index)
{
    const QTextLine line = layout.lineAt(index);
    // The length of a line includes the separator that ended it, so its last character tells.
    return index == layout.lineCount() - 1 ||
           layout.text().at(line.textStart() + line.textLength() - 1) == QChar::LineSeparator;
}

/// The text of a line without the blanks and the line break after it.
QStringView wordsOf(const QTextLayout& layout, int index)
{
    const QTextLine line = layout.lineAt(index);
    QStringView words = QStringView(layout.text()).mid(line.textStart(), line.textLength());
    while (!words.isEmpty() && words.back().isSpace())
        words.chop(1);
    return words;
}

/// Where a line must end so that no paragraph ends with one word alone: the line before such a word gives it its own
/// last word, when it keeps two. By line number.
std::map<int, int> balancedEnds(const QTextLayout& layout)
{
    std::map<int, int> ends;
    for (int index = 1; index < layout.lineCount(); ++index) {
        // Skips lines inside a paragraph, paragraphs of a single line and last lines with an
        // ordinary blank. Words tied by a no-break space count as one word here.
        if (!endsParagraph(layout, index) || endsParagraph(layout, index - 1) || wordsOf(layout, index).contains(u' '))
            continue;
        const QStringView before = wordsOf(layout, index - 1);
        // Two blanks mean three words, so two remain after one moves down. For "one two three"
        // followed by "four", the last blank is at 7 and the line must end at 0 + 7 + 1 = 8, which
        // gives "one two" and "three four".
        if (before.count(u' ') >= 2)
            ends[index - 1] = layout.lineAt(index - 1).textStart() + int(before.lastIndexOf(u' ')) + 1;
    }
    return ends;
}

}  // namespace

// Breaks the lines freely first, then once more with the ends that balancedEnds finds in that
// result. The second layout is used only if it has as many lines as the first, so balancing never
// changes the height.
std::unique_ptr<QTextLayout> Label::layOut(int width) const
{
    const auto make = [&](const std::map<int, int>& ends) {
        // QTextLayout breaks a line at the line separator character, not at '\n'.
        auto layout = std::make_unique<QTextLayout>(
            withWordsKept(text().replace('\n', QChar::LineSeparator), style_, width), style_.font());
        QTextOption option(alignment_);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            // The map holds positions in the text, but setNumColumns takes a count from the start
            // of the line: a line that starts at 20 and must end at 28 gets 8 columns.
            if (const auto end = ends.find(line.lineNumber()); end != ends.end())
                line.setNumColumns(end->second - line.textStart(), width);
            else
                line.setLineWidth(width);
            const double middle = (line.lineNumber() + 0.5) * style_.linePixels();
            line.setPosition({0, style_.baselineAround(middle) - line.ascent()});
        }
        layout->endLayout();
        return layout;
    };
    auto layout = make({});
    if (const auto ends = balancedEnds(*layout); !ends.empty()) {
        auto balanced = make(ends);
        if (balanced->lineCount() == layout->lineCount())  // Else a moved word did not fit beside the last one.
            return balanced;
    }
    return layout;
}

QStringList Label::linesAt(int width) const
{
    QStringList lines;
    const auto layout = layOut(width);
    // Cuts from text() and not from the layout's copy, so that callers get ordinary blanks instead
    // of the no-break ones. Trimming also drops the line break.
    for (int index = 0; index < layout->lineCount(); ++index)
        lines.append(text().mid(layout->lineAt(index).textStart(), layout->lineAt(index).textLength()).trimmed());
    return lines;
}

const QTextLayout& Label::shownLayout() const
{
    // The exchange must come first: behind a short-circuited test for an empty shown_, the new
    // width would not be recorded and the next call would lay out again. The reference returned is
    // valid until the next relayout or change of width.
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
        format.setFontUnderline(true);
        // Only the first link is marked, because that is the one Enter follows.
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
    // Takes all the text from the start of the last visible line, not just the words laid out
    // there. If a line break follows, only the part before it is kept; that part may fit the
    // width, so the ellipsis is added by hand: "Done." before a break becomes "Done…".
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
    // Points above or below the lines count as the first or last one. Even an empty text has one
    // line, so the upper bound is never negative.
    const int index = std::clamp(int(point.y()) / style_.linePixels(), 0, layout.lineCount() - 1);
    return layout.lineAt(index).xToCursor(point.x());
}

const Label::Link* Label::linkAt(QPointF point) const
{
    const int position = positionAt(point);
    // xToCursor gives the nearest position however far away the point is, so the distance is
    // checked here, with the font size as tolerance.
    if (std::abs(shownLayout().lineForTextPosition(position).cursorToX(position) - point.x()) > style_.size)
        return nullptr;  // Beside the text.
    for (const Link& link : links_) {
        const QString part = link.part();
        const auto start = text().indexOf(part);
        // The end position counts as well, since a point on the right half of the last letter maps
        // to the position after it.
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
    // An accepted press brings the following moves and the release to this label; any other press
    // goes on to the parent.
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
    // Calls a copy, which stays alive even if the action deletes this label or changes its links.
    if (link)
        Action(link->action)();
}

void Label::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Without selection the second press of a double click is treated as a plain press, so quick
    // taps on a link are accepted alike.
    if (selectable_)
        select(0, int(text().size()));
    else
        mousePressEvent(event);
}

void Label::keyPressEvent(QKeyEvent* event)
{
    // The key is ignored when nothing here uses it, which passes it on to the parent.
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
    // Equal ends mean no selection. The repaint in select also removes the link's focus
    // background.
    select(0, 0);
}

Label* label(Text text, const TextStyle& style)
{
    return new Label(std::move(text), style);
}

}  // namespace kivo::ui
