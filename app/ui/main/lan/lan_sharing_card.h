#pragma once

#include "app/engine/lan_sharing.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

class Label;
class LanDeviceList;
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
    Label* peersHeading_;
    LanDeviceList* peers_;
    Label* blockedHeading_;
    LanDeviceList* blocked_;
    QWidget* publicNetwork_;
    // What the list was made for.
    std::pair<QList<LanAddress>, int> shownAddresses_;
    // The blocked addresses, to look up.
    QStringList closedFrom_;
    QSet<QString> closed_;
};

}  // namespace kivo::ui
