/*
 * Paints a one-line prompt to link Telegram or an e-mail address, with a button to snooze it. The
 * banner picks icon, text and tooltip by kind and hands them to its title, which measures and
 * paints them itself. When the title is created it plays a single animation, unless motion is
 * reduced; one eased value drives the background, the icon and the glint together.
 */
#include "app/ui/shared/link_reminder_banner.h"

#include "app/ui/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kivo::ui {
namespace {

// Also the width of the square that holds the icon, so the text starts at this offset.
constexpr int kHeight = 28;
constexpr TextStyle kStyle = type::kSmall.semibold().in(color::kSuccess);

QLinearGradient glint(const QRectF& area, double attention)
{
    // The bright band starts and ends outside the text. For a width of 100 its middle goes from
    // -30 to 130 and it reaches 15 to either side, so at both ends of the run the text has its
    // plain colour.
    const double middle = area.left() + (1.6 * attention - 0.3) * area.width();
    QLinearGradient gradient(middle - 0.15 * area.width(), 0, middle + 0.15 * area.width(), 0);
    gradient.setStops({{0, kStyle.color}, {0.5, color::kWhite}, {1, kStyle.color}});
    return gradient;
}

}  // namespace

Text whyLinkTelegram()
{
    return "В Telegram приходят уведомления о подписке, и через него проще всего войти"_tr;
}

Text whyLinkEmail()
{
    return "С почтой можно войти по коду из письма и вернуть доступ, если Telegram недоступен"_tr;
}

class LinkReminderBanner::Title : public Tappable {
public:
    explicit Title(Action action) : Tappable(nullptr, std::move(action))
    {
        on({.radius = radius::kSmall});
        if (!reducedMotion())
            attention_.play();
    }

    void setContent(Icon icon, Text text, Text explanation)
    {
        icon_ = icon;
        text_.set(std::move(text));
        setTooltip(this, std::move(explanation));
    }

    // The icon square, the text and 4 pixels to spare. It follows the current text, so it differs
    // from kind to kind.
    QSize sizeHint() const override { return {kHeight + kStyle.widthOf(text_.value()) + 4, kHeight}; }

private:
    QColor inkColor() const override { return kStyle.color; }

    void paintContent(Painter& painter) override
    {
        using std::numbers::pi;
        // Stays 0 until the animation's value passes 0.2, then rises to 1 along the easing curve.
        // This gives a short pause before anything moves.
        const double attention = curve::kEaseInOut(std::max(0.0, (attention_.value() - 0.2) / 0.8));
        // The sine is 0 at both ends, so the background fades in to an opacity of 0.16 halfway and
        // out again, leaving nothing at rest.
        painter.fillRounded(rect(), radius::kSmall, alpha(kStyle.color, 0.16 * std::abs(std::sin(pi * attention))));
        // Two swells, from 16 to 20.8 and back, peaking at 0.25 and 0.75. Without `abs` the icon
        // would shrink in the second half.
        const double iconSize = 16 * (1 + 0.3 * std::abs(std::sin(2 * pi * attention)));
        painter.drawIcon(centeredSquare(QRectF(0, 0, kHeight, height()), iconSize), icon_, kStyle.color);

        QRectF area = rect().adjusted(kHeight, 0, 0, 0);
        // Narrowed to the text, since `glint` scales its path by this width. Across the full row
        // the band would spend part of its run over empty space.
        area.setWidth(std::min<double>(area.width(), kStyle.widthOf(text_.value())));
        // The gradient is used just while the animation runs; after that an empty brush is passed
        // along with the plain style.
        painter.drawLabel(area, text_.value(), kStyle, Qt::AlignLeft,
                          attention_.running() ? QBrush(glint(area, attention)) : QBrush());
    }

    Icon icon_ = Icon::none;
    BoundText text_ = paintedText(this);
    Animation attention_{this, 1800ms};
};

LinkReminderBanner::LinkReminderBanner(Action onLink, Action onSnooze)
    : Box({Flex::Direction::row, 2, Align::center}, {}),
      title_(add(expanded(named(new Title(std::move(onLink)), "link reminder"))))
{
    const Text hint = "Напомнить через неделю"_tr;
    auto* snooze = iconButton(Icon::close, hint, std::move(onSnooze))->sized(kHeight, 16)->tint(color::kMuted);
    add(named(withTooltip(snooze, hint, placePopup), "link reminder snooze"));
    // Gives the title its first content, so that the banner is not blank before the owner calls
    // `setKind`.
    setKind(Kind::telegram);
}

void LinkReminderBanner::setKind(Kind kind)
{
    if (kind == Kind::telegram)
        return title_->setContent(Icon::send, "Привяжите Telegram — уведомления и вход"_tr, whyLinkTelegram());
    // Both e-mail kinds share the icon and the explanation; they differ in the text, which for
    // `emailPending` asks to confirm the address.
    title_->setContent(Icon::alternateEmail,
                       kind == Kind::email ? "Привяжите почту — не потеряете доступ"_tr
                                           : "Подтвердите почту — письмо уже в ящике"_tr,
                       whyLinkEmail());
}

}  // namespace kivo::ui
