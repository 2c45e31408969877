#pragma once

#include "app/account/pages/devices_flow.h"
#include "app/ui/kit/text.h"
#include "app/ui/kit/windowed_column.h"

namespace kivo::ui {

/// A column of device cards, of which at most one is unfolded and at most one swiped open. Of a long list only the
/// cards in and near the view exist.
class DeviceCards : public KeyedColumn {
public:
    /// `onChanged` asks for another `setDevices`.
    DeviceCards(DevicesFlow& flow, const Devices& devices, Action onChanged);

    /// A device that comes twice is shown once.
    void setDevices(const DeviceList& list, Time now);

protected:
    QWidget* makeRow(qsizetype index) override;
    void bindRow(QWidget* row, qsizetype index) override;
    bool keepsRow(Id id) const override;
    int kindOf(qsizetype index) const override;

private:
    void tapped(const QString& hwid);
    void swiped(const QString& hwid, bool open);

    DevicesFlow& flow_;
    const Devices& devices_;
    Action onChanged_;
    DeviceList given_;
    DeviceList list_;  ///< In the order of the keys.
    Time now_;
    std::optional<QString> thisHwid_;
    std::optional<QString> expandedHwid_;
    std::optional<QString> swipedHwid_;
};

}  // namespace kivo::ui
