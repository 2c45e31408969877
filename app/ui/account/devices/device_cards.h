#pragma once

#include "app/account/pages/devices_flow.h"
#include "app/ui/kit/text.h"
#include "app/ui/kit/windowed_column.h"

namespace kivo::ui {

/// A column of device cards, of which at most one is unfolded and at most one swiped open. Of a long list only the
/// cards in and near the view exist.
class DeviceCards : public WindowedColumn {
public:
    /// `onChanged` asks for another `setDevices`.
    DeviceCards(DevicesFlow& flow, const Devices& devices, Action onChanged);

    void setDevices(const DeviceList& list, Time now);

protected:
    QWidget* makeRow(const QString& hwid) override;
    void showRow(const QString& hwid, QWidget* row) override;
    bool keepsRow(const QString& hwid) const override;
    int kindOf(const QString& hwid) const override;

private:
    void tapped(const QString& hwid);
    void swiped(const QString& hwid, bool open);

    DevicesFlow& flow_;
    const Devices& devices_;
    Action onChanged_;
    DeviceList list_;
    QHash<QString, qsizetype> places_;  ///< In `list_`, by hwid.
    Time now_;
    std::optional<QString> thisHwid_;
    std::optional<QString> expandedHwid_;
    std::optional<QString> swipedHwid_;
};

}  // namespace kivo::ui
