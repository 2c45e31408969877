#pragma once

#include "app/ui/kit/text.h"
#include "app/ui/kit/theme.h"

#include <QLabel>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace kivo::ui {

/// Plain text, never markup. It wraps unless `lines` limits it; an empty label takes no space.
class Label : public QLabel {
public:
    explicit Label(Text text = {}, const TextStyle& style = type::kBody);

    void setText(Text text) { text_.set(std::move(text)); }
    void setTextStyle(const TextStyle& style);
    void setColor(const QColor& color) { setTextStyle(style_.in(color)); }

    /// Cuts the text with an ellipsis after `count` lines; 0 shows all of it.
    Label* lines(int count);
    Label* centered() { return align(Qt::AlignHCenter); }
    Label* align(Qt::Alignment horizontal);
    /// Lets the user select the text with the mouse and copy it with Ctrl+C.
    Label* selectable();
    /// Makes the first occurrence of `part` a link, underlined in the accent colour. Enter on the focused label follows
    /// its first link.
    Label* link(Text part, Action action);

    /// How many lines the whole text takes at `width`.
    int lineCountAt(int width) const;
    /// The lines of the text at `width`. A paragraph ends with two words rather than one where the line before it
    /// has room to give, and a dash never starts a line.
    QStringList linesAt(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Link {
        Text part;
        Action action;
    };

    void relayout();
    std::unique_ptr<QTextLayout> layOut(int width) const;
    const QTextLayout& shownLayout() const;
    QList<QTextLayout::FormatRange> highlights() const;
    int positionAt(QPointF point) const;
    const Link* linkAt(QPointF point) const;
    void select(int anchor, int cursor);

    BoundText text_;
    TextStyle style_;
    int maxLines_ = 0;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    std::vector<Link> links_;
    bool selectable_ = false;
    int anchor_ = 0;
    int cursor_ = 0;
    mutable std::unique_ptr<QTextLayout> shown_;
    mutable int shownWidth_ = 0;
    mutable int naturalWidth_ = -1;
};

Label* label(Text text = {}, const TextStyle& style = type::kBody);

}  // namespace kivo::ui
