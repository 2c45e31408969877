/*
 * Shows a renewal button whose wording, colours and glow follow the level that `expiryLevel` gives
 * for the expiry. `refresh` runs on state changes and on the ticks of the term, and `fitLabel`
 * also runs when the label's width changes. `info_` refers to the controller's own data, so the
 * controller must outlive the banner.
 */
#include "app/ui/account/overview/renew_banner.h"

#include "app/ui/account/overview/account_actions.h"
#include "app/ui/account/overview/term.h"
#include "app/ui/kit/kit.h"
#include "app/ui/shared/renew_level.h"

namespace kivo::ui {
namespace {

constexpr int kFullLabelWidth = 150;
constexpr double kGlowOpacity = 0.45;
constexpr double kGlowBlur = 18;

struct Colors {
    QColor background;
    QColor foreground;
};

Colors colorsOf(RenewLevel level)
{
    if (level == RenewLevel::soon)
        return {color::kYellow, color::kOnYellow};
    if (level == RenewLevel::close)
        return {color::kOrange, color::kOnOrange};
    // Covers both `last` and `expired`; `none` does not get here, as `refresh` returns before
    // asking.
    return {color::kError, color::kWhite};
}

}  // namespace

// Members are initialized in the order the class declares them, and the later ones are built from
// the earlier: `left_` goes into `pill_`, and that into `button_`. Reordering the declarations
// would use pointers that are not yet set.
RenewBanner::RenewBanner(AppController& controller)
    : info_(controller.servers.subscription.subscriptionInfo()),
      icon_(icon(Icon::autorenew, 20)),
      label_(label({}, type::kBody.bold())->lines(1)),
      left_(label({}, type::kSmall.bold())->lines(1)),
      pill_(named(row(0, {left_})->pad(8, 3), "renew left")),
      button_(
          tappable(row(8, {icon_, expanded(label_), pill_})->pad(14, 10), [&controller] { openRenewal(controller); }))
{
    add(named(withHeight(button_, 48), "renew button"));
    glow_ = new GlowUnder(this, radius::kTile);
    onResize(label_, [this](QSize) { fitLabel(); });
    keepFresh(this, [this] { refresh(); }).onChanged(controller.state).paced([this] {
        return termTickPeriod(info_.expiry, now());
    });
}

void RenewBanner::refresh()
{
    const RenewLevel level = expiryLevel(info_.expiry, now());
    setShown(this, level != RenewLevel::none);
    if (level == RenewLevel::none)
        return;

    left_->setText(level == RenewLevel::expired
                       ? i18n::tr("Продлить")
                       : i18n::trArgs("осталось {left}", {{"left", termLeftText(info_.expiry, now())}}));
    fitLabel();

    const auto [background, foreground] = colorsOf(level);
    button_->on({.fill = background, .radius = radius::kTile});
    // Only the `last` level glows; the empty value takes the glow away once the level changes, for
    // instance after expiry.
    glow_->setGlow(level == RenewLevel::last ? std::optional<Glow>({alpha(background, kGlowOpacity), kGlowBlur})
                                             : std::nullopt);
    pill_->on({.fill = alpha(foreground, 0.15), .radius = radius::kSmall});
    icon_->setColor(foreground);
    label_->setColor(foreground);
    left_->setColor(foreground);
}

void RenewBanner::fitLabel()
{
    const char* offer = label_->width() >= kFullLabelWidth ? "Продлить подписку" : "Продлить";
    // An ended subscription gets its own text at any width; otherwise a label of 150 or wider
    // carries the long offer and a narrower one the short.
    label_->setText(i18n::tr(expiryLevel(info_.expiry, now()) == RenewLevel::expired ? "Подписка закончилась" : offer));
    button_->setAccessibleName(label_->text());
}

}  // namespace kivo::ui
