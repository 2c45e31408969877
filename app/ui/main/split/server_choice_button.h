#pragma once

#include "app/servers/servers.h"
#include "app/ui/kit/tappable.h"

namespace kivo::ui {

class IconView;
class Label;
class PictureView;

/// Shows the server that a program or a rule is bound to, and opens the list of the others.
class ServerChoiceButton : public Tappable {
public:
    /// What stands for "no server of its own": for a rule the empty value, for a program `kWithoutVpn`.
    enum class Default { mainServer, withoutVpn };

    ServerChoiceButton(const Servers& servers, const AppState& state, Default fallback, QString value,
                       std::function<void(QString)> onChanged);

    /// Shows another value, without a word to the owner.
    void setValue(QString value);

private:
    void refresh();

    struct Shown {
        bool isDefault = false;
        std::optional<QString> country;  ///< Of a server in the subscription.
        QString name;
        bool operator==(const Shown&) const = default;
    };
    Task<> showProgramServerMenu();

    const Servers& servers_;
    Default default_;
    QString value_;
    std::function<void(QString)> onChanged_;
    IconView* icon_;
    PictureView* flag_;
    Label* label_;
    IconView* arrow_;
    std::optional<Shown> shown_;
};

}  // namespace kivo::ui
