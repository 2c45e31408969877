/*
 * Separates asking for a change from showing it. A click on a Toggle reports the opposite of its
 * checked state, and setValue alone changes that state and moves the tween from which Switch,
 * CheckBox and Radio paint. A Selector likewise passes the pressed option's index to its callback,
 * while setIndex updates the check marks and sends the marker off. Tabs closes this loop by
 * calling setIndex itself.
 */
#include "app/ui/kit/choices.h"

#include "app/ui/kit/paint.h"

#include <cmath>

namespace kivo::ui {
namespace {

class Option : public Tappable {
public:
    Option(Text label, int height, Action action) : Tappable(nullptr, std::move(action)), height_(height)
    {
        label_.set(std::move(label));
        setCheckable(true);
        on({.radius = radius::kSmall});
    }

    // Asks for 9 spare pixels at each side, while painting keeps just 3. A text of 50 asks for 68
    // and still fits uncut at 56.
    QSize sizeHint() const override { return {type::kLabel.widthOf(label_.value()) + 18, height_}; }

private:
    // Stops a click from flipping the check mark, which Selector::setIndex sets.
    void nextCheckState() override {}

    void paintContent(Painter& painter) override
    {
        const QColor ink = isChecked() ? color::kAccent : mix(color::kMuted, color::kText, hover());
        painter.drawLabel(rect().adjusted(3, 0, -3, 0), label_.value(), type::kLabel.in(ink), Qt::AlignHCenter);
    }

    BoundText label_ = paintedText(this);
    int height_;
};

}  // namespace

Toggle::Toggle(QSize size, bool value, OnChanged onChanged) : position_(this, 180ms, curve::kEaseOutCubic)
{
    setFixedSize(size);
    setCheckable(true);
    setValue(value);
    on({.radius = radius::kRound});
    if (onChanged)
        setAction([this, onChanged] { onChanged(!isChecked()); });
}

void Toggle::setValue(bool value, bool animated)
{
    // value() is right at once, even while the drawn position is still on its way.
    setChecked(value);
    if (animated)
        position_.animateTo(value);
    else
        position_.jumpTo(value);
}

Surface Switch::currentSurface() const
{
    return {mix(color::kRaised, color::kAccent, position()),
            mix(mix(color::kOutline, color::kMuted, 0.3), color::kAccent, position()), radius::kRound, 1.5};
}

void Switch::paintContent(Painter& painter)
{
    // At 44 x 26 the knob's centre runs from x = 13 to 31 while its radius grows from 7 to 9.
    const double half = height() / 2.0;
    const double knob = std::lerp(7.0, 9.0, position());
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(color::kMuted, color::kOnAccent, position()));
    painter.drawEllipse(QPointF(std::lerp(half, width() - half, position()), half), knob, knob);
}

void CheckBox::paintContent(Painter& painter)
{
    const QRectF box = centeredSquare(rect(), 18);
    painter.drawSurface(box, {alpha(color::kAccent, position()), mix(color::kMuted, color::kAccent, position()), 5, 2});
    // The tick grows from the centre with the position: 8 wide halfway, 16 when on.
    painter.drawIcon(centeredSquare(box, 16 * position()), Icon::check, color::kOnAccent);
}

void Radio::paintContent(Painter& painter)
{
    painter.strokeRounded(centeredSquare(rect(), 20), radius::kRound, mix(color::kMuted, color::kAccent, position()),
                          2);
    painter.fillRounded(centeredSquare(rect(), 10 * position()), radius::kRound, color::kAccent);
}

Switch* compactSwitch(bool value, Toggle::OnChanged onChanged)
{
    return new Switch(value, std::move(onChanged));
}

Selector::Selector(Look look, const std::vector<Text>& labels, int index, std::function<void(int)> onChosen)
    : Box({Flex::Direction::row, 0, Align::fill}, {}), look_(look), marker_(this, 220ms, curve::kEaseOutCubic)
{
    const bool segments = look == Look::segments;
    pad(segments ? 3 : 0);
    for (const Text& label : labels) {
        // `own` is taken before the option is added, so the size at that moment is the new
        // option's index.
        const auto choose = [this, onChosen, own = int(options_.size())] {
            // Pressing the selected option again reports nothing.
            if (own != index_)
                onChosen(own);
        };
        options_.push_back(
            add(segments ? growing(new Option(label, 26, choose)) : expanded(new Option(label, 36, choose))));
    }
    setIndex(index);
}

// Does not call onChosen, so a callback may call it without looping. `index` must name an existing
// option, since painting looks it up unchecked.
void Selector::setIndex(int index)
{
    index_ = index;
    for (int i = 0; i < int(options_.size()); ++i)
        option(i)->setChecked(i == index);
    marker_.animateTo(index);
}

void Selector::paintEvent(QPaintEvent*)
{
    // A marker at 1.25 lies a quarter of the way from option 1 to option 2: with x going from 100
    // to 200 and widths from 100 to 60, it is drawn at 125, 90 wide. The easing curve must not
    // overshoot, or floor and ceil would reach past the options.
    const QRectF from = option(int(std::floor(marker_.value())))->geometry();
    const QRectF to = option(int(std::ceil(marker_.value())))->geometry();
    const double share = marker_.value() - std::floor(marker_.value());
    const QRectF marker(std::lerp(from.x(), to.x(), share), from.y(), std::lerp(from.width(), to.width(), share),
                        from.height());

    Painter painter(this);
    painter.setOpacity(opacityOf(this));
    // A parent paints before its children, so the marker lies under the labels.
    if (look_ == Look::segments) {
        painter.drawSurface(rect(), {alpha(color::kPage, 0.6), color::kOutline, radius::kSmall + 3});
        painter.drawSurface(marker, surface::tinted(color::kAccent, 0.18, 0.45, radius::kSmall));
    } else {
        painter.fillRect(QRectF(0, height() - 1, width(), 1), color::kOutline);
        painter.fillRounded({marker.x() + 16, height() - 3.0, marker.width() - 32, 3}, 1.5, color::kAccent);
    }
}

Tabs::Tabs(const std::vector<Text>& labels, int index, std::function<void(int)> onChanged)
    : Selector(Look::tabs, labels, index, [this, onChanged](int chosen) {
          // Moves first, so that a callback reading index() finds the new tab.
          setIndex(chosen);
          onChanged(chosen);
      })
{}

}  // namespace kivo::ui
