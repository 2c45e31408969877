#pragma once

#include "app/ui/kit/layout.h"
#include "app/ui/kit/text.h"

// The rows of the LAN sharing card.
namespace kivo::ui {

class Button;
class Label;

/// An address for other devices to use, with a chip that copies it.
class LanAddressRow : public Box {
public:
    LanAddressRow(const QString& address, Text caption, Action onCopy);

    void setCopied(bool copied);
    Button* chip() const { return chip_; }

private:
    Button* chip_;
};

/// A device, with a chip that blocks it or allows it again.
class LanDeviceRow : public Box {
public:
    LanDeviceRow(const QString& address, bool blocked, Text chipLabel, Action onChip);

    void setCaption(Text caption);
    Button* chip() const { return chip_; }

private:
    Label* caption_;
    Button* chip_;
};

}  // namespace kivo::ui
