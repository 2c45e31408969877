/*
 * Shows the tabs and a frame around the chosen one. A tap only calls onChosen; the look changes
 * when setCurrent() is called, which restyles the buttons and sets the frame's two edges moving.
 * The bar paints the frame itself, beneath its child buttons.
 */
#include "app/ui/main/shell/tab_bar.h"

#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

constexpr int kSideInset = 6;
constexpr int kTopInset = 5;

}  // namespace

class TabButton : public Tappable {
public:
    TabButton(Icon icon, Text label, Action action) : Tappable(nullptr, std::move(action)), icon_(icon)
    {
        label_.set(std::move(label));
        setCheckable(true);
        on({.radius = radius::kTile});
    }

    void setSelected(bool selected)
    {
        setChecked(selected);
        color_.animateTo(selected ? color::kAccent : color::kMuted);
        scale_.animateTo(selected ? 1.12 : 1);
    }

private:
    // Stops a click from toggling the checked state, as a checkable button otherwise would: a tap
    // on the current tab would uncheck it. This leaves setSelected() to decide.
    void nextCheckState() override {}

    void paintContent(Painter& painter) override
    {
        const QRectF iconBox(0, 4, width(), 22);
        painter.drawIcon(centeredSquare(iconBox, 22 * scale_.value()), icon_, color_.value());
        painter.drawLabel({4, iconBox.bottom() + 2, width() - 8.0, 16}, label_.value(),
                          type::kTiny.weighted(isChecked() ? 700 : 500).in(color_.value()), Qt::AlignHCenter);
    }

    Icon icon_;
    BoundText label_ = paintedText(this);
    ColorTween color_{this, 360ms, color::kMuted};
    Tween scale_{this, 420ms, curve::kOvershoot, 1};
};

TabBar::TabBar(std::function<void(Tab)> onChosen) : strip_(row(2 * kSideInset)->align(Align::fill))
{
    // setCurrent() finds a button by the value of its Tab, so the tabs must be added in the order
    // of the enum.
    const auto addTab = [&](Tab tab, const char* name, Icon icon, Text label) {
        auto* button = new TabButton(icon, std::move(label), [onChosen, tab] { onChosen(tab); });
        buttons_.push_back(strip_->add(expanded(named(button, QString("tab ") + name))));
    };
    addTab(Tab::home, "home", Icon::powerSettingsNew, "Главная"_tr);
    addTab(Tab::account, "account", Icon::person, "Аккаунт"_tr);
    addTab(Tab::settings, "settings", Icon::settings, "Настройки"_tr);

    setFixedHeight(kHeight);
    add(expanded(limited(480, strip_->pad(kSideInset, kTopInset))));
    setCurrent(Tab::home);
}

void TabBar::setCurrent(Tab tab)
{
    const int index = int(tab);
    for (TabButton* button : buttons_)
        button->setSelected(button == buttons_[size_t(index)]);
    // The left edge starts at 0, so the constructor's call for the home tab stops here, after the
    // loop above has given the buttons their first look.
    if (index == leftEdge_.target())
        return;

    const bool movingRight = index > leftEdge_.target();
    const auto move = [](Tween& edge, int target, bool leading) {
        edge.animateTo(target, leading ? 300ms : 520ms, leading ? curve::kEaseOutCubic : curve::kEaseInOutCubic);
    };
    // The edge on the side of the movement takes 300 ms and the other one 520 ms, which stretches
    // the frame on its way. From tab 0 to tab 2, the right edge runs from 1 to 3 ahead of the left
    // one, which runs from 0 to 2.
    move(leftEdge_, index, !movingRight);
    move(rightEdge_, index + 1, movingRight);
}

void TabBar::paintEvent(QPaintEvent*)
{
    Painter painter(this);
    painter.fillRect(rect(), alpha(color::kSurface, 0.94));
    painter.fillRect(0, 0, width(), 1, color::kOutline);

    // In a strip 480 wide each of the three tabs takes 160, so the frame around tab 1 comes to
    // rest between 166 and 314 from the strip's left side. The strip's gap is twice the side inset
    // so that the buttons line up with this.
    const double tabWidth = strip_->width() / double(buttons_.size());
    const double origin = strip_->mapTo(this, QPoint()).x();
    const QRectF frame(QPointF(origin + leftEdge_.value() * tabWidth + kSideInset, kTopInset),
                       QPointF(origin + rightEdge_.value() * tabWidth - kSideInset, height() - kTopInset));
    painter.drawSurface(frame, {alpha(color::kAccent, 0.12), alpha(color::kAccent, 0.75), radius::kTile, 1.4});
}

}  // namespace kivo::ui
