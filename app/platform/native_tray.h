#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace kivo {

/// A line of the tray's menu. Without a label it is a separator; without an action or a submenu it is greyed out.
struct TrayItem {
    QString label;  ///< Plain text.
    std::function<void()> action;
    std::vector<TrayItem> submenu;
};

/// The app's icon in the notification area.
class NativeTray {
public:
    virtual ~NativeTray() = default;

    /// Adds the icon or changes it. When the file cannot be read, the icon has no image.
    virtual void show(const QString& iconFile, const QString& tooltip) = 0;
    virtual void remove() = 0;

    /// A click or a double click.
    std::function<void()> onClick;
    /// Asked each time the menu opens.
    std::function<std::vector<TrayItem>()> menu;
};

}  // namespace kivo
