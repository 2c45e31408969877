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
    if (!blocked)
        chip_->tint(color::kWarning);
}

void LanDeviceRow::setCaption(Text caption)
{
    caption_->setText(std::move(caption));
}

}  // namespace kivo::ui
