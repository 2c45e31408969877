/*
 * Lays out the dashboard and fills its two columns with blocks. The constructor builds the lasting
 * containers once; setFrameSize() then only picks a layout, and arrangePanes() moves the
 * containers between the panes to suit it. Separately, refresh() turns the settings into lists of
 * ids, has fill() put the matching views in order and drops views that neither column lists.
 * Layout requests lead to reportHeight(), which tells listeners when the height the page would
 * need has changed.
 */
#include "app/ui/main/home/home_page.h"

#include "app/ui/account/overview/account_menu.h"
#include "app/ui/account/overview/renew_banner.h"
#include "app/ui/kit/kit.h"
#include "app/ui/main/home/home_notices.h"
#include "app/ui/main/home/home_scroll_view.h"
#include "app/ui/main/home/movable_blocks.h"
#include "app/ui/main/home/notice_list.h"
#include "app/ui/main/home/status_card.h"
#include "app/ui/main/lan/lan_sharing_card.h"
#include "app/ui/main/servers/server_list_view.h"

#include <QEvent>

namespace kivo::ui {
namespace {

constexpr int kWideFrom = 824;
constexpr int kShortBelow = 500;
constexpr int kSpacing = 8;
/// At the sides it lies inside the columns, where it gives room to glows, shakes and the scroll bars.
constexpr int kPadding = 16;
// 388 + 2 * 16 = 420 pixels.
constexpr int kPaneWidth = kBlockWidth + 2 * kPadding;
/// Kept free in the wide layout, so that switching the graph on and off does not resize the window.
constexpr int kGraphRoom = 156;

/// Gives `child` its place in `box`, unless it is there already.
void moveInto(Box* box, QWidget* child, int index)
{
    if (child->parentWidget() != box)
        box->insert(index, child);
}

}  // namespace

HomePage::HomePage(AppController& app) : Box({Flex::Direction::row, 0, Align::fill}, {}), app_(app)
{
    topGroup_ =
        column(kSpacing, {named(new AccountMenu(app), "account menu"), named(new RenewBanner(app), "renew banner"),
                          new NoticeList(app.state, app.servers.subscription)})
            ->pad(kPadding, 0);
    // Has to come before the scroll view is made, which needs both left_.box and the status card.
    const QWidget* statusCard = makeLeftColumn();
    right_.box = column(kSpacing, {deviceLimitBanner(app), serverNotesCard(app)});
    for (const QString id : {"all", "hidden"}) {
        serverLists_.append(new ServerListView(app, drag_, id));
        views_[id] = serverLists_.last();
    }

    fixedTop_ = column(0);
    fixedTop_->setMaximumWidth(kPaneWidth);
    scrolledLeft_ = column(0, {left_.box});
    scrollView_ = new HomeScrollView(app.state, app.connection, drag_, limited(kPaneWidth, scrolledLeft_), statusCard);
    leftPane_ = add(named(column(0, {fixedTop_, expanded(scrollView_)}), "leftPane"));
    scrolledRight_ = column(0);
    rightPane_ = add(named(expanded(scrolling(scrolledRight_)), "rightPane"));
    // This margin above and below is the 2 * kPadding that wantedHeight() adds.
    pad(0, kPadding);

    arrangePanes();
    keepFresh(this, [this] { refresh(); }).onChanged(app.state);
}

/// Gives the status card.
QWidget* HomePage::makeLeftColumn()
{
    auto* statusCard = new StatusCard(app_.state, app_);
    left_.box = column(kSpacing, {statusCard, statusMessageBox(app_), bypassWarning(app_), serverSwitchNotice(app_),
                                  administratorPrompt(app_), new LanSharingCard(app_.context, app_.lanSharing)})
                    ->pad(kPadding, kSpacing);
    cardGlow_ = new Halo(statusCard, radius::kCard, {alpha(color::kSuccess, 0.12), 10, 1}, 300ms);
    return statusCard;
}

// Rearranges only when a threshold is crossed, not at every step of a resize. Width goes first:
// 830 x 480 is wide and not short, while 800 x 480 is short.
void HomePage::setFrameSize(QSize size)
{
    const bool wide = size.width() >= kWideFrom;
    const bool isShort = !wide && size.height() < kShortBelow;
    if (wide == wide_ && isShort == short_)
        return;
    wide_ = wide;
    short_ = isShort;
    arrangePanes();
}

void HomePage::arrangePanes()
{
    // The top group moves first: index 2 below is the place behind it and the left blocks when all
    // three share the scrolled column.
    moveInto(short_ ? scrolledLeft_ : fixedTop_, topGroup_, 0);
    moveInto(wide_ ? scrolledRight_ : scrolledLeft_, right_.box, 2);
    right_.box->pad(wide_ ? 0 : kPadding, 0, kPadding, 0);
    // In the wide layout the equal minimum and maximum pin the left pane at 420 pixels, and the
    // right pane takes the rest. In the narrow one both bounds are lifted.
    expanded(leftPane_, wide_ ? 0 : 1)->setMaximumWidth(wide_ ? kPaneWidth : QWIDGETSIZE_MAX);
    leftPane_->setMinimumWidth(wide_ ? kPaneWidth : 0);
    setShown(rightPane_, wide_);

    scrollView_->setOffersDropZone(!wide_);
    scrollView_->setBarOnLeft(wide_);  // At the window's edge, as the right pane's is, and not between the columns.
    // Side by side, a whole pane stands for its column, the empty space in it included. One under
    // the other, both columns lie in the same pane, so the boxes have to tell them apart.
    drag_.leftColumn = wide_ ? leftPane_ : left_.box;
    drag_.rightColumn = wide_ ? rightPane_ : right_.box;
    for (ServerListView* list : std::as_const(serverLists_))
        list->setWide(wide_);
}

// Both columns are filled before anything is discarded, so a view that changes sides is found in
// the new lists and kept. One listed in neither is destroyed, and viewOf() makes it afresh if its
// id comes back.
void HomePage::refresh()
{
    cardGlow_->setLit(app_.connection.status() == VpnStatus::connected);
    fill(left_, shownIds(app_.settings.homeBlocks.left));
    fill(right_, shownIds(app_.settings.homeBlocks.right));
    for (const QString& id : views_.keys()) {
        if (!left_.ids.contains(id) && !right_.ids.contains(id))
            discard(views_.take(id));
    }
    reportHeight();
}

/// The blocks that have a view. The home cards go with the graph's place, whether or not that is shown.
QStringList HomePage::shownIds(const QStringList& blocks) const
{
    QStringList ids = blocks;
    ids.removeIf([this](const QString& id) { return id == "speed" || (id == "graph" && !app_.settings.showGraph); });
    for (const QString card : {"days", "usage"}) {
        // Looks in `blocks`, because `ids` has already lost a graph that is switched off. With the
        // graph off and "usage" chosen, {"all", "graph"} becomes {"all", "usage"}.
        if (blocks.contains("graph") && app_.settings.homeWidgets.contains(card))
            ids.append(card);
    }
    return ids;
}

// Adding every view in turn sends each to the end, which leaves them in the order of `ids` behind
// the notices: from A B to B A, adding B and then A is enough. Equal lists return early.
void HomePage::fill(Column& column, const QStringList& ids)
{
    if (std::exchange(column.ids, ids) == ids)
        return;
    for (const QString& id : ids)
        column.box->add(viewOf(id));  // Within its column, a view only moves to the end, and a drag goes on.
}

QWidget* HomePage::viewOf(const QString& id)
{
    if (!views_.contains(id))
        views_.insert(id, id == "graph" ? graphBlock(app_, drag_) : homeCardView(app_, id));
    return views_[id];
}

// One under the other, the heights add up. Side by side the taller column counts: with the graph
// off, a left side of 600 and a right one of 700 give max(600 + 156, 700) + 32 = 788.
int HomePage::wantedHeight() const
{
    const int paneWidth = std::min(width(), kPaneWidth);
    const int left = heightFor(topGroup_, paneWidth) + heightFor(left_.box, paneWidth);
    if (!wide_)
        return left + heightFor(right_.box, paneWidth) + 2 * kPadding;
    const int graphRoom = app_.settings.showGraph ? 0 : kGraphRoom;
    return std::max(left + graphRoom, heightFor(right_.box, width() - kPaneWidth)) + 2 * kPadding;
}

// Stays quiet while the figure is the same, since one change can bring several layout requests.
void HomePage::reportHeight()
{
    if (const int wanted = wantedHeight(); std::exchange(reportedHeight_, wanted) != wanted)
        emit wantedHeightChanged();
}

bool HomePage::event(QEvent* event)
{
    // A block can grow or shrink by itself, without a call of refresh(); Qt then posts a layout
    // request.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        reportHeight();
    return Box::event(event);
}

}  // namespace kivo::ui
