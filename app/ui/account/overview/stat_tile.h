#pragma once

#include "app/ui/account/overview/account_stats.h"
#include "app/ui/kit/menus.h"
#include "app/ui/kit/tappable.h"

namespace kivo::ui {

/// A caption, a value and a bar. A tap opens its menu, unless that has no items.
class AccountStatTile : public Tappable {
public:
    AccountStatTile(Text caption, std::function<std::vector<PopupMenuItem>()> menuItems);

    void setStat(const AccountStat& stat);

private:
    void paintContent(Painter& painter) override;

    std::function<std::vector<PopupMenuItem>()> menuItems_;
    PopupMenu menu_;
    QWidget* valueLine_;
    SegmentBar* bar_;
    AccountStat stat_;
    bool hasMenu_ = false;
};

}  // namespace kivo::ui
