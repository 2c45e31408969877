/*
 * Measures and places child widgets in columns, rows and wrapped rows, and builds the boxes that
 * use them. Qt drives it through Arrangement: sizeHint and heightForWidth call arrange without a
 * height and cache the answer, then setGeometry calls it with the real size and moves the
 * children. FlexLayout does the arithmetic and reads the dynamic properties shares, grows and
 * across from each child. Whatever changes a measurement must reach invalidate, or the cached
 * sizes stay in use.
 */
#include "app/ui/kit/layout.h"

#include "app/ui/kit/paint.h"

#include <QVariant>

#include <algorithm>
#include <numeric>

namespace kivo::ui {
namespace {

int sharesOf(const QWidget* widget)
{
    return widget->property("shares").toInt();
}

bool hasFixedWidth(const QWidget* widget)
{
    return widget->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed;
}

// Here `fill` counts as centre: a filling child that a maximum or a fixed width keeps smaller sits
// in the middle.
int offsetOf(Align align, int free)
{
    return align == Align::start ? 0 : align == Align::end ? free : free / 2;
}

/// The length of `sizes` in a line; empty ones get no spacing.
int lineLength(const std::vector<int>& sizes, int spacing)
{
    const auto filled = int(std::ranges::count_if(sizes, [](int size) { return size > 0; }));
    return std::accumulate(sizes.begin(), sizes.end(), 0) + spacing * std::max(0, filled - 1);
}

/// Gives the expanded children what the others leave of `length`.
void shareFreeSpace(const Widgets& children, std::vector<int>& sizes, int length, int spacing)
{
    int shares = 0;
    int expandedCount = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        if (const int own = sharesOf(children[i])) {
            shares += own;
            // A placeholder that makes lineLength count this child's spacing; expandedCount takes
            // the pixel out again below. With a length of 100, spacing 10, a plain child of 20 and
            // shares of 1 and 2, free is 100 - 42 + 2 = 60, split into 20 and 40.
            sizes[i] = 1;
            ++expandedCount;
        }
    }
    int free = std::max(0, length - lineLength(sizes, spacing) + expandedCount);
    for (size_t i = 0; i < children.size(); ++i) {
        if (const int own = sharesOf(children[i])) {
            // Dividing what is left by the shares that are left loses no pixel to rounding: 10
            // among three equal shares gives 3, 3 and 4.
            sizes[i] = free * own / shares;
            free -= sizes[i];
            shares -= own;
        }
    }
}

// Follows shareFreeSpace in a row, so growers get something only where no expanded child has taken
// the free space.
void growToFill(const Widgets& children, std::vector<int>& widths, int length, int spacing)
{
    const auto grows = [](const QWidget* child) { return child->property("grows").toBool(); };
    int growers = int(std::ranges::count_if(children, grows));
    int free = std::max(0, length - lineLength(widths, spacing));
    for (size_t i = 0; i < children.size(); ++i) {
        if (grows(children[i])) {
            const int extra = free / growers--;
            widths[i] += extra;
            free -= extra;
        }
    }
}

/// Narrows the widest children that can give way until the row fits.
void shrinkToFit(const Widgets& children, std::vector<int>& widths, int length, int spacing)
{
    // Goes pixel by pixel because the widest child changes on the way: 100 and 60 in a length of
    // 100 become 60 and 60, then 50 and 50. When the rest are fixed or at their minimum, the row
    // stays too long.
    for (int excess = lineLength(widths, spacing) - length; excess > 0; --excess) {
        int* widest = nullptr;
        for (size_t i = 0; i < children.size(); ++i) {
            const bool givesWay = !hasFixedWidth(children[i]) && widths[i] > children[i]->minimumWidth();
            if (givesWay && (!widest || widths[i] > *widest))
                widest = &widths[i];
        }
        if (!widest)
            return;
        --*widest;
    }
}

class FlexLayout : public Arrangement {
public:
    // Keeps a reference, so `flex` must live as long as the layout measures.
    FlexLayout(QWidget* owner, const Flex& flex) : Arrangement(owner), flex_(flex) {}

private:
    int naturalWidth() const override
    {
        const auto widths = preferredWidths(children());
        if (flex_.direction != Flex::Direction::column)
            return lineLength(widths, flex_.spacing);
        return widths.empty() ? 0 : std::ranges::max(widths);
    }

    std::vector<QRect> arrange(int width, std::optional<int> height) const override
    {
        switch (flex_.direction) {
        case Flex::Direction::column:
            return arrangeColumn(children(), width, height);
        case Flex::Direction::row:
            return arrangeRow(children(), width, height);
        case Flex::Direction::wrap:
            return arrangeWrapped(children(), width);
        }
        return {};
    }

    static std::vector<int> preferredWidths(const Widgets& children)
    {
        std::vector<int> widths;
        std::ranges::transform(children, std::back_inserter(widths), preferredWidth);
        return widths;
    }

    Align alignmentOf(const QWidget* child) const
    {
        // isValid tells an unset property from Align::start, whose value is 0 as well.
        const QVariant own = child->property("across");
        return own.isValid() ? Align(own.toInt()) : flex_.across;
    }

    /// Where each of `sizes` starts in a line of `length`.
    std::vector<int> positions(const std::vector<int>& sizes, std::optional<int> length) const
    {
        int position = length ? offsetOf(flex_.along, std::max(0, *length - lineLength(sizes, flex_.spacing))) : 0;
        bool first = true;
        std::vector<int> starts;
        for (const int size : sizes) {
            // An empty child gets a position but no spacing: sizes 20, 0 and 30 with a spacing of
            // 10 start at 0, 20 and 30.
            if (size > 0 && !std::exchange(first, false))
                position += flex_.spacing;
            starts.push_back(position);
            position += size;
        }
        return starts;
    }

    std::vector<QRect> arrangeColumn(const Widgets& children, int width, std::optional<int> height) const
    {
        std::vector<int> widths;
        std::vector<int> heights;
        for (const QWidget* child : children) {
            const bool fills = alignmentOf(child) == Align::fill && !hasFixedWidth(child);
            widths.push_back(std::min(width, fills ? child->maximumWidth() : preferredWidth(child)));
            heights.push_back(heightFor(child, widths.back()));
        }
        // While measuring there is no height to share, and expanded children keep the height that
        // they need.
        if (height)
            shareFreeSpace(children, heights, *height, flex_.spacing);

        const auto tops = positions(heights, height);
        std::vector<QRect> rects;
        rects.reserve(children.size());
        for (size_t i = 0; i < children.size(); ++i)
            rects.emplace_back(offsetOf(alignmentOf(children[i]), width - widths[i]), tops[i], widths[i], heights[i]);
        return rects;
    }

    std::vector<QRect> arrangeRow(const Widgets& children, int width, std::optional<int> height) const
    {
        auto widths = preferredWidths(children);
        // Sharing and growing hand out only free space, so shrinking acts only on a row that
        // overflows. Heights come last because they need the final widths.
        shareFreeSpace(children, widths, width, flex_.spacing);
        growToFill(children, widths, width, flex_.spacing);
        shrinkToFit(children, widths, width, flex_.spacing);

        std::vector<int> heights;
        heights.reserve(children.size());
        for (size_t i = 0; i < children.size(); ++i)
            heights.push_back(heightFor(children[i], widths[i]));
        const int rowHeight = height.value_or(heights.empty() ? 0 : std::ranges::max(heights));

        const auto lefts = positions(widths, width);
        std::vector<QRect> rects;
        for (size_t i = 0; i < children.size(); ++i) {
            const Align align = alignmentOf(children[i]);
            const int own = std::min(rowHeight, align == Align::fill ? children[i]->maximumHeight() : heights[i]);
            rects.emplace_back(lefts[i], offsetOf(align, rowHeight - own), widths[i], own);
        }
        return rects;
    }

    std::vector<QRect> arrangeWrapped(const Widgets& children, int width) const
    {
        std::vector<QRect> rects;
        int top = 0;
        for (auto next = children.begin(); next != children.end();) {
            // A run takes its first child whatever its width, so the loop moves on even in a
            // narrow box; arrangeRow then shrinks it where it can.
            Widgets run{*next++};
            int used = preferredWidth(run.front());
            // With a width of 100, spacing 10 and children of 40 each, the second brings `used` to
            // 90 and joins; the third would make it 140 and starts the next run.
            while (next != children.end() && (used += flex_.spacing + preferredWidth(*next)) <= width)
                run.push_back(*next++);

            int bottom = top;
            for (const QRect& rect : arrangeRow(run, width, {})) {
                rects.push_back(rect.translated(0, top));
                bottom = std::max(bottom, rects.back().bottom() + 1);
            }
            top = bottom + flex_.spacing;
        }
        return rects;
    }

    const Flex& flex_;
};

class Gap : public QWidget {
public:
    // The fixed policy keeps shrinkToFit from narrowing the gap, and the square hint makes it work
    // in both directions.
    explicit Gap(int size) : size_(size) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    QSize sizeHint() const override { return {size_, size_}; }

private:
    int size_;
};

}  // namespace

int preferredWidth(const QWidget* widget)
{
    return std::clamp(widget->sizeHint().width(), widget->minimumWidth(), widget->maximumWidth());
}

int heightFor(const QWidget* widget, int width)
{
    // For a widget with a layout, Qt passes the question on to the layout, so nested boxes answer
    // through Arrangement::heightForWidth.
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    return std::clamp(height, widget->minimumHeight(), widget->maximumHeight());
}

Arrangement::Arrangement(QWidget* owner) : QLayout(owner)
{
    setContentsMargins(0, 0, 0, 0);
    setSizeConstraint(SetNoConstraint);
}

Arrangement::~Arrangement()
{
    qDeleteAll(items_);
}

void Arrangement::insert(int index, QWidget* child)
{
    // A new widget also counts as hidden until it is first shown. The attribute tells whether it
    // was hidden on purpose, and such a child stays hidden.
    const bool hidden = child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide);
    // A child that is already in this layout is moved, not listed twice.
    removeWidget(child);
    addWidget(child);
    items_.move(items_.size() - 1, std::min(index, count() - 1));
    if (!hidden)
        child->show();  // Qt would wait for the event loop, and measure without it until then.
}

void Arrangement::addItem(QLayoutItem* item)
{
    items_.append(item);
    invalidate();
}

QLayoutItem* Arrangement::takeAt(int index)
{
    return index >= 0 && index < count() ? items_.takeAt(index) : nullptr;
}

QSize Arrangement::sizeHint() const
{
    if (!width_)
        width_ = naturalWidth() + contentsMargins().left() + contentsMargins().right();
    return {*width_, heightForWidth(*width_)};
}

int Arrangement::heightForWidth(int width) const
{
    if (const auto known = heights_.constFind(width); known != heights_.cend())
        return *known;

    const QMargins margins = contentsMargins();
    int height = 0;
    for (const QRect& rect : arrange(std::max(0, width - margins.left() - margins.right()), {}))
        height = std::max(height, rect.bottom() + 1);
    return heights_[width] = height + margins.top() + margins.bottom();
}

void Arrangement::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    // Taken once, so that the indexes still match the rectangles if placing a child leads to a
    // sibling being shown or hidden.
    const Widgets placed = children();
    const auto rects = arrange(std::max(0, inner.width()), std::max(0, inner.height()));
    for (size_t i = 0; i < placed.size(); ++i)
        placed[i]->setGeometry(rects[i].translated(inner.topLeft()));
}

void Arrangement::invalidate()
{
    width_.reset();
    heights_.clear();
    QLayout::invalidate();
    // Qt tells one ancestor per event, and none while hidden; measurements must be right at once.
    if (QWidget* owner = parentWidget())
        owner->updateGeometry();
}

Widgets Arrangement::children() const
{
    Widgets shown;
    for (QLayoutItem* item : items_) {
        // Unlike !isVisible, isHidden is false for a child whose window is not open yet, so a
        // screen can be measured before it is shown. Each item must hold a widget.
        if (!item->widget()->isHidden())
            shown.push_back(item->widget());
    }
    return shown;
}

Box::Box(Flex flex, const Widgets& children) : flex_(flex)
{
    // Passes the member and not the parameter: the layout keeps the reference, and setFlex later
    // assigns to that same object.
    new FlexLayout(this, flex_);
    for (QWidget* child : children)
        add(child);
}

void Box::insert(int index, QWidget* child)
{
    if (child)
        static_cast<Arrangement*>(layout())->insert(index, child);
}

void Box::clear()
{
    // discard takes the widget out of the layout, so item 0 is another one each time and null at
    // the end.
    while (QLayoutItem* item = layout()->itemAt(0))
        discard(item->widget());
}

void Box::setChildren(const Widgets& children)
{
    // The new list must not hold current children, since clear schedules those for deletion.
    clear();
    for (QWidget* child : children)
        add(child);
}

Box* Box::align(Align across)
{
    setFlex({flex_.direction, flex_.spacing, across, flex_.along});
    return this;
}

Box* Box::justify(Align along)
{
    setFlex({flex_.direction, flex_.spacing, flex_.across, along});
    return this;
}

Box* Box::pad(int left, int top, int right, int bottom)
{
    layout()->setContentsMargins(left, top, right, bottom);
    return this;
}

Box* Box::on(const Surface& surface)
{
    surface_ = surface;
    update();
    return this;
}

void Box::setFlex(Flex flex)
{
    flex_ = flex;
    layout()->invalidate();
}

void Box::paintEvent(QPaintEvent*)
{
    if (surface_)
        Painter(this).drawSurface(rect(), *surface_);
}

Box* column(int spacing, const Widgets& children)
{
    return new Box({Flex::Direction::column, spacing, Align::fill}, children);
}

Box* row(int spacing, const Widgets& children)
{
    return new Box({Flex::Direction::row, spacing, Align::center}, children);
}

Box* wrap(int spacing, const Widgets& children)
{
    return new Box({Flex::Direction::wrap, spacing, Align::center}, children);
}

Box* card(int spacing, const Widgets& children)
{
    return column(spacing, children)->on(surface::kCard)->pad(16);
}

Box* centered(QWidget* child)
{
    return column(0, {child})->align(Align::center)->justify(Align::center);
}

Box* limited(int width, QWidget* child)
{
    // The maximum stops the filling child and offsetOf centres it: 400 wide in a space of 1000, it
    // starts at 300.
    child->setMaximumWidth(width);
    return column(0, {expanded(child)});
}

Box* padded(QMargins margins, QWidget* child)
{
    return column(0, {expanded(child)})->pad(margins.left(), margins.top(), margins.right(), margins.bottom());
}

QWidget* gap(int size)
{
    return new Gap(size);
}

QWidget* spacer()
{
    // A bare QWidget has no size hint, so it measures as 0 until there is free space to share.
    return expanded(new QWidget);
}

void setOnlyChild(QWidget* owner, QWidget* child)
{
    // Static because the layout goes on referring to it. `owner` must not have a layout yet, as Qt
    // does not install a second one.
    static constexpr Flex kColumn;
    (new FlexLayout(owner, kColumn))->insert(0, expanded(child));
}

void discard(QWidget* widget)
{
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
}

void setShown(QWidget* widget, bool shown)
{
    // Clearing the attribute undoes an earlier hide, and Arrangement::insert then shows the widget
    // when it gets its parent.
    if (shown && !widget->parentWidget())
        widget->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    else
        widget->setVisible(shown);
}

}  // namespace kivo::ui
