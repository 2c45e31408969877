/*
 * Wraps the scroll area and lays two overlays over its bottom edge by hand. Scrolling leads to
 * updatePill(), which shows or hides the pill by how much of the status card is still in view.
 * Changes of the shared drag state show, hide and highlight the drop zone. Both overlays get their
 * geometry from placeOverlays(), which runs on resizes, on layout requests, on each frame of the
 * bounce and just before the pill appears.
 */
#include "app/ui/main/home/home_scroll_view.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/home/movable_blocks.h"

#include <QEvent>

#include <cmath>
#include <numbers>

namespace kivo::ui {
namespace {

constexpr int kPillHeight = 36;
constexpr int kDropZoneHeight = 48;
constexpr Duration kPillFade = 200ms;

class HideDropZone : public Box {
public:
    HideDropZone() : Box({Flex::Direction::row, 8, Align::center, Align::center}, {})
    {
        setObjectName("hide drop zone");
        icon_ = add(icon(Icon::visibilityOff, 20));
        add(label("Скрыть"_tr, type::kBody.semibold()));
    }

    // The constructor sets no surface, so the look comes from here; the drag handler calls this
    // before it shows the zone.
    void setHovered(bool hovered)
    {
        on({mix(color::kRaised, color::kAccent, hovered ? 0.38 : 0.14), hovered ? color::kAccent : color::kOutline,
            radius::kTile, hovered ? 2.0 : 1.0});
        icon_->setColor(hovered ? color::kAccent : color::kText);
    }

private:
    IconView* icon_;
};

}  // namespace

HomeScrollView::HomeScrollView(const AppState& state, const Connection& connection, DashboardDragState& drag,
                               QWidget* content, const QWidget* statusCard)
    : statusCard_(statusCard), area_(named(scrolling(content), "home scroll"))
{
    auto* zone = new HideDropZone;
    drag.hiddenDropArea = dropZone_ = zone;
    pill_ = makePill(state, connection);
    setOnlyChild(this, area_);
    // The zone covers the pill, which cannot be used during a drag.
    for (QWidget* overlay : {pill_, dropZone_}) {
        // Qt puts a newly adopted child on top, hence the area first and the zone last.
        overlay->setParent(this);
        // updatePill() reads the hidden flag as its state, so the pill has to start out hidden.
        overlay->hide();
    }
    pillShadow_ = new Halo(pill_, kPillHeight / 2.0, {alpha(color::kBlack, 0.6), 12}, kPillFade);

    bounce_.onFrame = [this] { placeOverlays(); };
    QObject::connect(area_, &ScrollArea::scrolled, this, [this] { updatePill(); });
    QObject::connect(&drag, &DashboardDragState::changed, this, [this, zone, &drag] {
        zone->setHovered(drag.overHidden());
        setShown(zone, offersDropZone_ && drag.dragActive());
    });
}

void HomeScrollView::setBarOnLeft(bool left)
{
    area_->setBarOnLeft(left);
}

QWidget* HomeScrollView::makePill(const AppState& state, const Connection& connection)
{
    const TextStyle style = type::kLabel.bold().in(color::kAccent);
    auto* text = label({}, style)->lines(1);
    auto* content = row(6, {icon(Icon::arrowUpward, 16, style.color), icon(Icon::powerSettingsNew, 18, style.color),
                            text, icon(Icon::arrowUpward, 16, style.color)});
    auto* pill = tappable(content->pad(14, 0), [this] { area_->scrollTo(0, 250ms); });
    keepFresh(pill, [text, &connection] {
        text->setText(connection.status() == VpnStatus::connected ? "VPN включён"_tr : "Кнопка подключения"_tr);
    }).onChanged(state);
    return named(pill->on({color::kRaised, alpha(style.color, 0.7), radius::kRound}), "connect pill");
}

// True when less than a third of the card is left below the top edge: a card 240 high counts as
// gone once its bottom is above 80. At offset 0 there is nothing to scroll back to. The card must
// be a descendant of this view, as mapTo() requires.
bool HomeScrollView::shouldShowPill() const
{
    return area_->offset() > 0 &&
           statusCard_->mapTo(this, QPoint(0, statusCard_->height())).y() < statusCard_->height() / 3.0;
}

void HomeScrollView::updatePill()
{
    const bool shown = shouldShowPill();
    // Equal values mean that a change is due: wanted but hidden, or unwanted but visible.
    // Scrolling on in the same state must not restart the fade and the bounce.
    if (shown != pill_->isHidden())
        return;
    pillShadow_->setLit(shown);
    if (!shown) {
        bounce_.stop();
        fadeOut(pill_, kPillFade);
        return pill_->hide();
    }
    if (!reducedMotion())
        bounce_.play(3);
    // The text may have changed while the pill was hidden, when Qt posts no layout request for it,
    // so its width is measured again.
    placeOverlays();
    pill_->show();
    fadeIn(pill_, kPillFade);
}

void HomeScrollView::placeOverlays()
{
    // Half a sine wave, so the pill leaves and reaches its resting place smoothly: 0 at 0, 5
    // pixels at 0.5, 0 again at 1. In a view 600 high its top goes from 562 to 557 and back.
    const int lift = bounce_.running() ? qRound(5 * std::sin(std::numbers::pi * bounce_.value())) : 0;
    const int pillWidth = preferredWidth(pill_);
    pill_->setGeometry((width() - pillWidth) / 2, height() - 2 - kPillHeight - lift, pillWidth, kPillHeight);
    const int zoneWidth = std::min(width(), kBlockWidth);
    dropZone_->setGeometry((width() - zoneWidth) / 2, height() - 4 - kDropZoneHeight, zoneWidth, kDropZoneHeight);
}

bool HomeScrollView::event(QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        placeOverlays();
    return QWidget::event(event);
}

}  // namespace kivo::ui
