#include "app/ui/account/devices/device_card.h"

#include "app/ui/account/devices/country_names.h"
#include "app/ui/account/devices/kind_filter.h"
#include "app/ui/kit/kit.h"
#include "app/ui/shared/format.h"

#include <QLineEdit>

namespace kivo::ui {
namespace {

constexpr Duration kOnlineFor = 15min;
constexpr int kLongestName = 40;

QString countryText(const DeviceRecord& device)
{
    if (device.country)
        return countryName(*device.country);
    return device.viaVpn ? i18n::tr("не видна — заходило через VPN") : QString();
}

QString firstSeenText(Time time, Time now)
{
    const QString age = shortAge(time, now);
    return formatDate(time) + (age.isEmpty() ? QString() : " · " + i18n::trArgs("{ago} назад", {{"ago", age}}));
}

struct Fact {
    const char* title;
    QString value;  ///< Empty when there is nothing to say.
};

std::vector<Fact> factsOf(const DeviceRecord& device, bool own, Time now)
{
    return {{"Модель", device.name && device.model ? *device.model : QString()},
            {"Система", osText(device)},
            {"Страна", countryText(device)},
            {"Подключено", device.firstSeenAt ? firstSeenText(*device.firstSeenAt, now) : QString()},
            {"Последний вход", device.seenAt && !own ? lastSeenText(*device.seenAt, now) : QString()}};
}

QColor borderOf(DeviceCard::Standing standing)
{
    if (standing.stale)
        return alpha(color::kWarning, 0.55);
    return standing.own ? alpha(color::kAccent, 0.45) : alpha(color::kOutline, 0.5);
}

}  // namespace

template <class W>
W* DeviceCard::part(W* widget, const char* name) const
{
    return named(widget, name + (' ' + device_.hwid));
}

DeviceCard::DeviceCard(DevicesFlow& flow, const DeviceRecord& device, Action onTap)
    : flow_(flow), device_(device), onTap_(std::move(onTap))
{
    kind_ = part(ui::icon(Icon::none, 20)->onTile(38), "kind icon");
    firstLine_ = row(12, {kind_, expanded(makeNamePart()), makeStatusPart()});
    body_ = column(0, {firstLine_});
    setOnlyChild(part(this, "device"), body_->pad(12, 10));
}

QWidget* DeviceCard::makeNamePart()
{
    name_ = label({}, type::kBody.semibold())->lines(1);
    new_ = part(new Badge("новое"_tr, color::kSuccess), "new");
    flag_ = part(flag({}, {16, 12}), "country");
    viaVpn_ = part(ui::icon(Icon::lock, 13, color::kMuted), "vpn");
    setTooltip(viaVpn_, "Подписка обновлялась через VPN — страна не видна"_tr);
    client_ = label({}, type::kCaption)->lines(1);
    names_ = column(2, {row(6, {name_, new_}), part(row(6, {flag_, viaVpn_, client_}), "details")});
    return names_;
}

void DeviceCard::makeNameField()
{
    nameField_ =
        new TextField({.helper = "Пустое имя вернёт название по умолчанию"_tr, .autofocus = true, .onSubmit = [this] {
                           saveName();
                       }});
    nameField_->compact()->edit()->setMaxLength(kLongestName);
    nameField_->hide();
    names_->insert(1, named(nameField_, "device name"));
}

QWidget* DeviceCard::makeStatusPart()
{
    spinner_ = new Spinner(20);
    auto* save = iconButton(Icon::check, "Сохранить"_tr, [this] { saveName(); })->compact()->tint(color::kSuccess);
    auto* cancel =
        iconButton(Icon::close, "Отмена"_tr, [this] { flow_.cancelRename(); })->compact()->tint(color::kMuted);
    editButtons_ = row(0, {named(save, "save device name"), named(cancel, "cancel device name")})->pad(0, 2);
    age_ = part(label({}, type::kLabel.bold())->lines(1), "seen");
    belowAge_ = label({}, type::kTiny)->lines(1);
    seen_ = column(0, {age_, belowAge_})->align(Align::end);
    return row(0, {spinner_, editButtons_, seen_});
}

void DeviceCard::makeDetails()
{
    auto* table = column(4);
    for (const Fact& fact : factsOf(device_, false, now())) {
        auto* title = label([title = fact.title] { return i18n::trCtx(title, "устройство"); }, type::kCaption);
        facts_.push_back(label({}, type::kSmall));
        table->add(row(0, {withWidth(title, 120), expanded(facts_.back())})->align(Align::start));
    }
    rename_ = outlinedButton("Переименовать"_tr, [this] { flow_.startRename(device_); }, Icon::edit)->compact();
    remove_ = outlinedButton("Удалить"_tr, [this] { queueRemoval(); }, Icon::delete_)->compact()->tint(color::kError);
    auto* buttons = wrap(8, {part(rename_, "rename"), part(remove_, "remove")});
    details_ = new Reveal(part(column(10, {table, divider(), buttons})->pad(0, 12, 0, 2), "open"));
    body_->add(details_);
}

void DeviceCard::setDevice(const DeviceRecord& device, Standing standing, Time now)
{
    device_ = device;
    const bool editing = flow_.editingHwid() == device.hwid;
    on({color::kSurface, borderOf(standing), radius::kTile});
    setAction(editing ? Action() : onTap_);
    kind_->setIcon(deviceIcon(device));
    kind_->setColor(kindColor(deviceKind(device)));
    showName(standing.isNew, editing);
    showStatus(standing, editing, now);

    const bool open = standing.expanded || editing;
    if (open && !details_)
        makeDetails();
    if (!details_)
        return;
    showFacts(standing.own, now);
    rename_->setEnabled(!flow_.busy() && !editing);
    remove_->setEnabled(!flow_.busy());
    setShown(remove_, !standing.own);
    details_->setOpen(open);
}

void DeviceCard::showName(bool isNew, bool editing)
{
    name_->setText(deviceDisplayName(device_));
    setAccessibleName(name_->text());
    setShown(name_, !editing);
    setShown(new_, isNew && !editing);
    if (editing && !nameField_)
        makeNameField();
    if (editing && nameField_->isHidden()) {
        nameField_->setHint(deviceDisplayName({.model = device_.model}));
        nameField_->setText(device_.name.value_or(QString()));
        nameField_->edit()->selectAll();
    }
    if (nameField_)
        setShown(nameField_, editing);

    flag_->setCountry(device_.country.value_or(QString()));
    setShown(flag_, device_.country.has_value());
    setShown(viaVpn_, !device_.country && device_.viaVpn);
    client_->setText(device_.clientName.value_or(device_.platform.value_or(QString())));
}

void DeviceCard::showStatus(Standing standing, bool editing, Time now)
{
    const bool waiting = flow_.busyHwid() == device_.hwid;
    setShown(spinner_, waiting);
    setShown(editButtons_, !waiting && editing);
    setShown(seen_, !waiting && !editing && (standing.own || device_.seenAt));
    // While the name is edited, the kind and the buttons stand beside the field, not in the middle of the card.
    firstLine_->align(editing ? Align::start : Align::center);

    const bool online = standing.own || (device_.seenAt && now - *device_.seenAt < kOnlineFor);
    age_->setText(online ? i18n::tr("в сети") : shortAge(device_.seenAt.value_or(now), now));
    age_->setColor(online ? color::kSuccess : standing.stale ? color::kWarning : color::kText);
    belowAge_->setText(standing.own ? i18n::tr("это устройство") : online ? QString() : i18n::tr("назад"));
    belowAge_->setColor(standing.own ? color::kAccent : color::kMuted);
    seen_->setObjectName(standing.own ? "own " + device_.hwid : QString());
}

void DeviceCard::showFacts(bool own, Time now)
{
    const auto facts = factsOf(device_, own, now);
    for (size_t index = 0; index < facts.size(); ++index) {
        facts_[index]->setText(facts[index].value);
        setShown(facts_[index]->parentWidget(), !facts[index].value.isEmpty());
    }
}

void DeviceCard::saveName()
{
    flow_.renameDevice(device_, nameField_->text());
}

}  // namespace kivo::ui
