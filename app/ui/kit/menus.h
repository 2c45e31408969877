#pragma once

#include "app/base/task.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/text.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

// Menus that open at a global position and stay inside the window. An entry's identifier is "menu " and its id.
namespace kivo::ui {

class Layer;

struct MenuEntry {
    QString id;
    Icon icon = Icon::none;
    Text label = {};
    bool checked = false;
    /// A flag shown in place of the icon, where the country has one.
    QString countryCode = {};
    /// Sets it off from the entries above.
    bool startsGroup = false;
    /// Makes the entry a caption beside small chips, each of which is chosen by its own id.
    std::vector<MenuEntry> segments = {};
};

inline MenuEntry menuEntry(QString id, Icon icon, Text label)
{
    return {std::move(id), icon, std::move(label)};
}

/// The small menu of a right click. Gives the chosen id, or none when it is dismissed.
Task<std::optional<QString>> showContextMenu(QPoint position, std::vector<MenuEntry> entries);

/// The list under a drop-down button: its first entry, the default, stands apart from the others.
Task<std::optional<QString>> showChoiceMenu(QPoint position, std::vector<MenuEntry> entries);

struct PopupMenuItem {
    QString id;
    Icon icon = Icon::none;
    Text label = {};
    Action action = {};
    bool checked = false;
};

/// A roomy menu of actions with an optional header, built anew at each opening. It belongs to its anchor and closes
/// with it.
class PopupMenu : public QObject {
public:
    PopupMenu(QWidget* anchor, std::function<std::vector<PopupMenuItem>()> items, Text header = {});
    ~PopupMenu() override;

    /// Both close the menu instead when it is open.
    void openAt(QPoint position);
    void openBelowAnchor();

    /// For entries taller than the usual 40 px.
    void setRowHeight(int height) { rowHeight_ = height; }

private:
    QWidget* anchor_;
    std::function<std::vector<PopupMenuItem>()> items_;
    Text header_;
    std::optional<int> rowHeight_;
    QPointer<Layer> menu_;
};

}  // namespace kivo::ui
