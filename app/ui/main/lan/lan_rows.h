#pragma once

#include "app/ui/kit/layout.h"
#include "app/ui/kit/text.h"
#include "app/ui/kit/windowed_column.h"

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

/// The devices under one heading, of which only those near the view have rows.
class LanDeviceList : public KeyedColumn {
public:
    /// `onChip` blocks the address, or allows it again.
    LanDeviceList(bool blocked, std::function<void(const QString& address)> onChip);

    /// A caption for each of the devices that are not blocked.
    void setDevices(const QStringList& addresses, const QHash<QString, QString>& captions = {});

protected:
    QWidget* makeRow(qsizetype index) override;
    void bindRow(QWidget* row, qsizetype index) override;

private:
    bool blocked_;
    std::function<void(const QString&)> onChip_;
    QHash<QString, QString> captions_;
};

}  // namespace kivo::ui
