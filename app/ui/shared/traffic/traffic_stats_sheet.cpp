/*
 * Builds one sheet from two scrolling panes and lays it out by the available width. adapt() alone
 * decides what is visible. It is called from the resize hook and from the tabs' callback, and
 * works from the current width and tab index, so no layout state has to be stored.
 */
#include "app/ui/shared/traffic/traffic_stats_sheet.h"

#include "app/ui/kit/kit.h"
#include "app/ui/shared/traffic/daily_traffic_view.h"
#include "app/ui/shared/traffic/device_traffic_view.h"

namespace kivo::ui {
namespace {

class TrafficStatsSheet : public SheetFrame {
public:
    // Signed out, it opens on the second tab, since the daily figures need an account.
    explicit TrafficStatsSheet(AppController& controller)
        : SheetFrame("Статистика трафика"_tr, kNarrowWidth),
          tabs_(new Tabs({"Дни"_tr, "Серверы"_tr}, controller.settings.signedIn() ? 0 : 1, [this](int) { adapt(); })),
          panes_{makePane("Дни"_tr, new DailyTrafficView(controller)),
                 makePane("Серверы"_tr, new DeviceTrafficView(controller))},
          divider_(divider(Qt::Vertical))
    {
        setBottom(tabs_);
        setBody(row(0, {panes_[0].box, divider_, panes_[1].box})->align(Align::fill)->pad(0, 12, 0, 0));
        onResize(this, [this](QSize) { adapt(); });
    }

private:
    static constexpr int kNarrowWidth = 760;
    static constexpr int kWideWidth = 1100;
    static constexpr int kSideBySideFrom = 860;

    struct Pane {
        QWidget* heading;
        Box* box;
    };

    // The heading is handed back apart from the box so that adapt() can hide it while the tabs
    // name the panes.
    static Pane makePane(Text title, QWidget* view)
    {
        auto* heading = padded({14, 0, 14, 0}, label(std::move(title), type::kTitle.bold()));
        return {heading, expanded(column(10, {heading, expanded(scrolling(padded({14, 0, 14, 8}, view)))}))};
    }

    void adapt()
    {
        // At a width of 900 both panes show under a cap of 1100; at 800 the cap is 760 and the
        // tabs pick one.
        const bool sideBySide = width() >= kSideBySideFrom;
        setMaxWidth(sideBySide ? kWideWidth : kNarrowWidth);
        setShown(tabs_, !sideBySide);
        setShown(divider_, sideBySide);
        for (int index = 0; const auto& [heading, box] : panes_) {
            setShown(heading, sideBySide);
            setShown(box, index++ == tabs_->index() || sideBySide);
        }
    }

    Tabs* tabs_;
    std::array<Pane, 2> panes_;
    QWidget* divider_;
};

}  // namespace

void showTrafficStatsSheet(AppController& controller)
{
    (new TrafficStatsSheet(controller))->open();
}

}  // namespace kivo::ui
