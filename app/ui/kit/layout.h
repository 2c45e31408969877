#pragma once

#include "app/ui/kit/theme.h"

#include <QLayout>
#include <QWidget>

#include <optional>
#include <vector>

// Composing screens. A child's height follows from its width, and a hidden or empty child takes neither space nor
// spacing. A container owns its children; null children are skipped.
namespace kivo::ui {

using Widgets = std::vector<QWidget*>;

enum class Align { start, center, end, fill };

/// The width that `widget` would like, and the height that it needs at a given width.
int preferredWidth(const QWidget* widget);
int heightFor(const QWidget* widget, int width);

/// The base of the kit's layouts: a subclass only says where its children go at a given size.
class Arrangement : public QLayout {
public:
    ~Arrangement() override;

    void insert(int index, QWidget* child);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override { return {0, 0}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

protected:
    explicit Arrangement(QWidget* owner);

    /// The children that are not hidden.
    Widgets children() const;
    virtual int naturalWidth() const = 0;
    /// A rectangle for each of `children()`. Without a `height`, they take what they need.
    virtual std::vector<QRect> arrange(int width, std::optional<int> height) const = 0;

private:
    QList<QLayoutItem*> items_;
    mutable std::optional<int> width_;
    mutable QHash<int, int> heights_;
};

/// How a Box places its children.
struct Flex {
    enum class Direction { column, row, wrap };

    Direction direction = Direction::column;
    int spacing = 0;
    Align across = Align::fill;
    Align along = Align::start;
};

/// A column, a row or wrapping rows of children, optionally on a surface. Views derive from it and `add` their parts.
class Box : public QWidget {
public:
    explicit Box(int spacing = 0) : Box(Flex{.spacing = spacing}, {}) {}
    Box(Flex flex, const Widgets& children);

    template <class W>
    W* add(W* child)
    {
        insert(layout()->count(), child);
        return child;
    }
    void insert(int index, QWidget* child);
    /// Removes the children. They are deleted later, so a child's own action may call this.
    void clear();
    void setChildren(const Widgets& children);

    /// Placement across the direction: a column fills by default, a row centres.
    Box* align(Align across);
    /// Placement along the direction, where no child is `expanded`.
    Box* justify(Align along);
    Box* pad(int left, int top, int right, int bottom);
    Box* pad(int horizontal, int vertical) { return pad(horizontal, vertical, horizontal, vertical); }
    Box* pad(int all) { return pad(all, all); }
    Box* on(const Surface& surface);
    /// Changes the direction in place, for a layout that follows the window's width.
    void setFlex(Flex flex);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Flex flex_;
    std::optional<Surface> surface_;
};

Box* column(int spacing, const Widgets& children = {});
Box* row(int spacing, const Widgets& children = {});
Box* wrap(int spacing, const Widgets& children = {});
/// A column on the card surface, 16 pixels from its edge.
Box* card(int spacing, const Widgets& children = {});
/// `child` at its own size, in the middle of the space that it is given.
Box* centered(QWidget* child);
/// `child` at most `width` wide and centred, at the full height.
Box* limited(int width, QWidget* child);
Box* padded(QMargins margins, QWidget* child);
/// Fixed space in a row or column.
QWidget* gap(int size);
/// Takes the free space of a row or column.
QWidget* spacer();

/// Makes `child` the whole content of a widget that is no Box.
void setOnlyChild(QWidget* owner, QWidget* child);
/// Takes `widget` out of its parent's layout and deletes it later.
void discard(QWidget* widget);
/// Use this in place of setVisible, which would open a widget that has no parent yet as a window.
void setShown(QWidget* widget, bool shown);

template <class W>
W* named(W* widget, const QString& identifier)
{
    widget->setObjectName(identifier);
    return widget;
}

/// Gives `widget` `shares` of the free space of its row or column.
template <class W>
W* expanded(W* widget, int shares = 1)
{
    widget->setProperty("shares", shares);
    return widget;
}

/// Like `expanded` in a row, but the share comes on top of the widget's own width.
template <class W>
W* growing(W* widget)
{
    widget->setProperty("grows", true);
    return widget;
}

/// Overrides the `align` of the row or column for one child.
template <class W>
W* aligned(W* widget, Align across)
{
    widget->setProperty("across", int(across));
    return widget;
}

template <class W>
W* withWidth(W* widget, int width)
{
    widget->setFixedWidth(width);
    return widget;
}

template <class W>
W* withHeight(W* widget, int height)
{
    widget->setFixedHeight(height);
    return widget;
}

}  // namespace kivo::ui
