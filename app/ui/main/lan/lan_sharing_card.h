#pragma once

#include "app/engine/lan_sharing.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

class Label;
class Refresher;

/// The home page's card while the tunnel is shared: what to type into the other device, who uses it, and what stands in
/// the way. It reads the status every 10 s while it is on screen, and takes no space without one.
class LanSharingCard : public Box {
public:
    LanSharingCard(Context context, LanSharing& sharing);

private:
    void follow();
    Task<> refreshLanStatus();
    void showStatus(const LanStatus& status);
    void showAddresses(const LanStatus& status);
    void showDevices(const LanStatus& status);
    Widgets deviceRows(const QStringList& addresses, bool blocked);
    void copy(const QString& endpoint);
    void markCopied(const QString& endpoint);
    void openNetworkSettings() const;

    Context context_;
    LanSharing& sharing_;
    std::optional<LanStatus> status_;
    bool statusStale_ = true;
    bool reading_ = false;
    Refresher* refresher_ = nullptr;
    Timer nextRead_;
    Timer copiedTimer_;

    Label* clients_;
    Label* warning_;
    Label* noAddress_;
    Box* addresses_;
    Box* devices_;
    QWidget* publicNetwork_;
    // What the two lists were made for.
    std::pair<QList<LanAddress>, int> shownAddresses_;
    std::pair<QStringList, QStringList> shownDevices_;
};

}  // namespace kivo::ui
