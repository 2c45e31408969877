/*
 * Makes two controls that start the same background refresh and follow its progress through
 * keepFresh(). Both count as busy while the subscription loads or all servers are pinged. They
 * hold `servers` by reference, so it must outlive them.
 */
#include "app/ui/main/servers/server_refresh.h"

#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

bool isBusy(const Servers& servers)
{
    return servers.subscription.subscriptionBusy() || servers.latency.isPingingAll();
}

// Gives the last ping of all servers plus the cooldown while that moment is recent, else nothing.
// `last` is dereferenced only after isRecent() has agreed, so that must be false for an empty
// time.
std::optional<Time> refreshCooldownEnd(const Latency& latency)
{
    const auto last = latency.lastPingAll();
    return isRecent(last, RefreshButton::kCooldown) ? std::optional(*last + RefreshButton::kCooldown) : std::nullopt;
}

}  // namespace

QWidget* serverRefreshButton(Servers& servers, const AppState& state)
{
    auto* button = new RefreshButton("Список серверов и пинг"_tr, [&servers] { servers.refreshServersInBackground(); });
    keepFresh(button, [button, &servers] {
        button->setState(isBusy(servers), refreshCooldownEnd(servers.latency));
    }).onChanged(state);
    return named(button, "refresh servers");
}

QWidget* serverListPlaceholder(Servers& servers, const AppState& state)
{
    auto* message = label()->centered();
    auto* icon = new SpinningSyncIcon(18);
    auto* caption = label({}, type::kBody.semibold());
    auto* button = tappable(row(8, {icon, caption})->pad(16, 0), [&servers] { servers.refreshServersInBackground(); });
    named(withHeight(button, 40), "refresh empty list")->on(surface::tinted(color::kAccent, 0.14, 0));

    auto* card = column(12, {message, aligned(button, Align::center)})->on(surface::kBlock)->pad(16);
    // The message and the caption are made without text and get it only here.
    keepFresh(card, [=, &servers] {
        const bool busy = isBusy(servers);
        message->setText(busy ? "Загрузка…"_tr : "Список серверов пуст"_tr);
        caption->setText(i18n::trCtx("Обновить", "серверы"));
        // The caption is a separate label inside the button, so the button needs the name itself.
        button->setAccessibleName(caption->text());
        // Disabled while busy, so a second tap cannot ask for another refresh.
        button->setEnabled(!busy);
        icon->setBusy(busy);
    }).onChanged(state);
    return card;
}

}  // namespace kivo::ui
