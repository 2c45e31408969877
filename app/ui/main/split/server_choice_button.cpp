/*
 * Shows which server is chosen and opens a menu to pick another. The choice is a single string,
 * `value_`: either the id of the default entry or a server key, looked up in the catalog on each
 * refresh. The button therefore has three looks: the default, a known server, and a warning for a
 * key the catalog does not have. setValue() only redraws, while a pick in the menu also calls
 * `onChanged_`.
 */
#include "app/ui/main/split/server_choice_button.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/split/split_draft.h"

namespace kivo::ui {
namespace {

// Both refresh() and the menu take the default from here, so they agree on the id that stands for
// it.
MenuEntry defaultEntry(ServerChoiceButton::Default fallback)
{
    return fallback == ServerChoiceButton::Default::mainServer ? menuEntry("", Icon::home, "Основной сервер"_tr)
                                                               : menuEntry(kWithoutVpn, Icon::public_, "Без VPN"_tr);
}

}  // namespace

ServerChoiceButton::ServerChoiceButton(const Servers& servers, const AppState& state, Default fallback, QString value,
                                       std::function<void(QString)> onChanged)
    : servers_(servers),
      default_(fallback),
      value_(std::move(value)),
      onChanged_(std::move(onChanged)),
      icon_(ui::icon(Icon::none, 16)),
      flag_(flag({}, {18, 13}, Icon::dns)),
      label_(label({}, type::kLabel.weighted(500))->lines(1)),
      arrow_(ui::icon(Icon::expandMore))
{
    setOnlyChild(this, row(6, {icon_, flag_, label_, arrow_})->pad(10, 6, 6, 6));
    setAction([this] { spawn(showProgramServerMenu()); });
    keepFresh(this, [this] { refresh(); }).onChanged(state);
}

void ServerChoiceButton::setValue(QString value)
{
    value_ = std::move(value);
    refresh();
}

void ServerChoiceButton::refresh()
{
    const MenuEntry fallback = defaultEntry(default_);
    const bool isDefault = value_ == fallback.id;
    const auto server = servers_.catalog.find(value_);
    const QColor tint = isDefault ? color::kMuted : server ? color::kAccent : color::kWarning;
    // The state changes often, and seldom in what a button shows.
    Shown shown{.isDefault = isDefault,
                .country = server ? std::optional(server->countryCode().value_or(QString())) : std::nullopt,
                .name = server ? server->nameWithoutFlag() : QString()};
    // Whatever is drawn below must follow from `Shown` and the fixed `default_`; a change in
    // anything else would be skipped here. Two different keys that are both missing from the
    // catalog look the same and need no redraw.
    if (shown_ == shown)
        return;
    shown_ = shown;

    setShown(flag_, server.has_value());
    setShown(icon_, !server);
    if (server) {
        flag_->setCountry(*shown.country);
        label_->setText(shown.name);
    } else {
        icon_->setIcon(isDefault ? fallback.icon : Icon::errorOutline);
        label_->setText(isDefault ? fallback.label : "Сервера нет в подписке"_tr);
    }
    icon_->setColor(tint);
    arrow_->setColor(tint);
    on(surface::tinted(tint, 0.1, 0.45, 10));
}

Task<> ServerChoiceButton::showProgramServerMenu()
{
    std::vector entries{defaultEntry(default_)};
    for (const ServerEntry& server : servers_.catalog.servers()) {
        // A hidden server is left out unless it is the present value, so the menu can still show
        // that one as checked.
        if (!servers_.order.isHidden(server) || server.serverKey() == value_) {
            entries.push_back({.id = server.serverKey(),
                               .icon = Icon::dns,
                               .label = server.nameWithoutFlag(),
                               .countryCode = server.countryCode().value_or(QString())});
        }
    }
    for (auto& entry : entries)
        entry.checked = entry.id == value_;

    // An empty answer leaves the value alone. After a pick the button is redrawn before the owner
    // is told, and picking the checked entry again is reported too.
    if (const auto chosen = co_await whileAlive(this, showChoiceMenu(mapToGlobal(QPoint(0, height() + 4)), entries))) {
        value_ = *chosen;
        refresh();
        onChanged_(value_);
    }
}

}  // namespace kivo::ui
