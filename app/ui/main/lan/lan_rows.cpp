/*
 * Provides the rows of the LAN sharing card: addresses that can be copied, and devices that can be
 * blocked or allowed. The device list makes its rows on demand from keys, the addresses, and looks
 * captions up by address. Rows do nothing by themselves and only run the action they were given.
 */
#include "app/ui/main/lan/lan_rows.h"

#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

constexpr Flex kRow{Flex::Direction::row, 8, Align::center};

/// The caption goes under the address when the two do not fit side by side.
QWidget* captioned(Label* address, Label* caption)
{
    return expanded(wrap(0, {padded({0, 0, 10, 0}, address->lines(1)), caption}));
}

}  // namespace

LanAddressRow::LanAddressRow(const QString& address, Text caption, Action onCopy) : Box(kRow, {})
{
    add(captioned(label(address, type::kBody.bold()), label(std::move(caption), type::kCaption)));
    chip_ = add(tonalButton({}, std::move(onCopy))->compact());
    // The chip was made without a label, and this gives it the first one along with its icon.
    setCopied(false);
}

void LanAddressRow::setCopied(bool copied)
{
    chip_->setIcon(copied ? Icon::check : Icon::contentCopy);
    chip_->setLabel(copied ? "Скопировано"_tr : "Скопировать"_tr);
}

LanDeviceRow::LanDeviceRow(const QString& address, bool blocked, Text chipLabel, Action onChip)
    : Box(kRow, {}), caption_(label({}, type::kCaption))
{
    add(icon(blocked ? Icon::block : Icon::devicesOther, 18, color::kMuted));
    add(captioned(label(address, type::kBody.semibold().in(blocked ? color::kMuted : color::kText)), caption_));
    chip_ = add(tonalButton(std::move(chipLabel), std::move(onChip))->compact());
    // Blocking is the drastic choice, so its chip has the warning colour; the one that allows a
    // device keeps the usual look.
    if (!blocked)
        chip_->tint(color::kWarning);
}

void LanDeviceRow::setCaption(Text caption)
{
    caption_->setText(std::move(caption));
}

LanDeviceList::LanDeviceList(bool blocked, std::function<void(const QString&)> onChip)
    : KeyedColumn(6, {.spares = false, .ends = false}), blocked_(blocked), onChip_(std::move(onChip))
{}

void LanDeviceList::setDevices(const QStringList& addresses, const QHash<QString, QString>& captions)
{
    // The captions go in before the keys, so that a row made for a new key finds its own. Rows
    // whose address stays still need a new caption, hence showAgain at the end.
    captions_ = captions;
    setKeys(addresses);
    showAgain();
}

QWidget* LanDeviceList::makeRow(qsizetype index)
{
    const QString& address = keys()[index];
    // The action holds its own copy of the address, so it stays right when the keys change later.
    auto* row = new LanDeviceRow(address, blocked_, blocked_ ? "Разрешить"_tr : "Запретить"_tr,
                                 [this, address] { onChip_(address); });
    row->chip()->setObjectName((blocked_ ? "lan allow " : "lan block ") + address);
    // A blocked device's caption is always the same, so it is set once here and bindRow leaves it
    // alone.
    if (blocked_)
        row->setCaption("раздача для него закрыта"_tr);
    else
        bindRow(row, index);
    return named(row, (blocked_ ? "lan blocked " : "lan peer ") + address);
}

void LanDeviceList::bindRow(QWidget* row, qsizetype index)
{
    // An address without an entry gets an empty caption.
    if (!blocked_)
        static_cast<LanDeviceRow*>(row)->setCaption(captions_.value(keys()[index]));
}

}  // namespace kivo::ui
