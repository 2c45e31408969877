/*
 * Describes an account of a merge in words and draws it as a card that can be selected. The text
 * functions leave out what the account doesn't have, so a card shows no empty separators or
 * placeholders. The card doesn't decide on the selection: a tap runs the action it was given, and
 * the owner hands the result back through setAccount().
 */
#include "app/ui/account/linking/merge_option_card.h"

#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"
#include "app/ui/shared/format.h"

#include <cmath>

namespace kivo::ui {
namespace {

// Either an end date or a tariff is enough, so the callers still have to cope with the other one
// being absent.
bool hasSubscription(const MergeAccountSummary& account)
{
    return account.end || account.tariff;
}

QString trafficText(double usedGb, double limitGb)
{
    // Whole numbers lose their decimals and others keep one: 5.0 becomes "5" and 12.34 becomes
    // "12.3".
    const auto number = [](double value) { return QString::number(value, 'f', value == std::floor(value) ? 0 : 1); };
    // A limit of zero means no limit. An absent limit never gets here, because mergeDetailsText()
    // then skips the traffic.
    return limitGb > 0
               ? i18n::trArgs("трафик {used} из {limit} ГБ", {{"used", number(usedGb)}, {"limit", number(limitGb)}})
               : i18n::tr("трафик без ограничений");
}

QString identityText(const MergeAccountSummary& account)
{
    QStringList parts{account.email.value_or(QString()), account.name.value_or(QString())};
    // Absent values were added as empty strings. Removing them leaves the dot only between two
    // values that are there.
    parts.removeAll(QString());
    return parts.join(" · ");
}

}  // namespace

QString mergePlanText(const MergeAccountSummary& account)
{
    if (!hasSubscription(account))
        return i18n::tr("Нет подписки");
    // A trial is named as such even when it has a tariff. Without a tariff name a general word is
    // used.
    const QString plan = account.trial ? i18n::tr("Пробная") : account.tariff.value_or(i18n::tr("Подписка"));
    if (!account.end)
        return plan;
    return i18n::trArgs(account.active ? "{plan}, до {date}" : "{plan}, закончилась {date}",
                        {{"date", formatDate(*account.end)}, {"plan", plan}});
}

QString mergeDetailsText(const MergeAccountSummary& account)
{
    QStringList parts;
    if (hasSubscription(account) && account.trafficLimitGb)
        parts.append(trafficText(account.trafficUsedGb.value_or(0), *account.trafficLimitGb));
    // An empty optional compares less than any number, so this also rules out an absent limit
    // before it is dereferenced.
    if (hasSubscription(account) && account.deviceLimit > 0)
        parts.append(i18n::trArgs("устройств: {n}", {{"n", *account.deviceLimit}}));
    if (account.balanceKopeks > 0)
        parts.append(i18n::trArgs("баланс {rub} ₽", {{"rub", account.balanceKopeks / 100}}));
    return parts.join(", ");
}

MergeOptionCard::MergeOptionCard(const Text& title, Action choose)
    : Tappable(nullptr, std::move(choose)),
      radio_(new Radio(false)),
      identity_(label({}, type::kCaption)),
      plan_(label()),
      details_(label({}, type::kCaption)),
      selection_(this, 200ms)
{
    auto* texts = column(0, {label(title, type::kBody.semibold()), identity_, gap(4), plan_, details_});
    setOnlyChild(this, row(8, {radio_, expanded(texts->pad(0, 4))})->align(Align::start)->pad(8));
    // The check state is set by setAccount() alone: nextCheckState() is overridden to do nothing,
    // so a tap doesn't tick a card before the choice is accepted.
    setCheckable(true);
    keepFresh(this, [this, title] { setAccessibleName(title()); });
}

void MergeOptionCard::setAccount(const MergeAccountSummary& account, bool selected)
{
    identity_->setText(identityText(account));
    plan_->setText(mergePlanText(account));
    details_->setText(mergeDetailsText(account));
    setChecked(selected);
    radio_->setValue(selected);
    selection_.animateTo(selected);
}

// Everything follows the animated share from 0 to 1. Half way, at 0.5, the accent has a weight of
// 0.04 in the background and 0.5 in the outline, and the last value is 1.5.
Surface MergeOptionCard::currentSurface() const
{
    const double share = selection_.value();
    return {mix(color::kSurface, color::kAccent, 0.08 * share), mix(color::kOutline, color::kAccent, share),
            radius::kTile, 1 + share};
}

}  // namespace kivo::ui
