/*
 * Builds the graph block and the statistics cards: a frame of fixed preferred width around the
 * content, with a context menu on it. The graph block also gets a drag source, whose callbacks
 * lift the picture, pass each position to dragHomeBlock() and set the picture down at the end. The
 * menus are coroutines that wait for a choice and then write it to the settings or the speed
 * controller. HomePage asks for these views by id and discards them when they are no longer
 * listed.
 */
#include "app/ui/main/home/movable_blocks.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/home/speed_graph_card.h"
#include "app/ui/main/servers/block_moves.h"
#include "app/ui/main/servers/location_drag_source.h"
#include "app/ui/shared/traffic/account_traffic_view.h"
#include "app/ui/shared/traffic/server_share_card.h"
#include "app/ui/shared/traffic/traffic_stats_sheet.h"

#include <QGraphicsEffect>

#include <span>

namespace kivo::ui {
namespace {

/// Keeps its width in a wider column.
class BlockFrame : public Box {
public:
    explicit BlockFrame(QWidget* content)
    {
        aligned(this, Align::start);
        add(content);
    }

    QSize sizeHint() const override { return {kBlockWidth, heightForWidth(kBlockWidth)}; }
};

/// Draws its widget a little larger while that is dragged.
class DragLift : public QGraphicsEffect {
public:
    explicit DragLift(QWidget* widget) : scale_(widget, 120ms, curve::kLinear, 1)
    {
        scale_.onFrame = [this] {
            // At rest the effect is off, so the widget paints itself directly and not by way of a
            // pixmap.
            setEnabled(scale_.value() != 1);
            update();
        };
        setEnabled(false);
        // The widget owns its effect from here on, and Qt allows one effect per widget.
        widget->setGraphicsEffect(this);
    }

    void setLifted(bool lifted) { scale_.animateTo(lifted ? kLifted : 1); }

private:
    static constexpr double kLifted = 1.03;

    static QRectF scaled(const QRectF& rect, double scale)
    {
        // Half of the growth goes to each side, so the centre stays put: a width of 388 at 1.03
        // gains 5.82 pixels left and right.
        const QPointF growth = QPointF(rect.width(), rect.height()) * (scale - 1) / 2;
        return {rect.topLeft() - growth, rect.bottomRight() + growth};
    }

    // Claims the largest size throughout, so the area to repaint covers every step of the
    // animation.
    QRectF boundingRectFor(const QRectF& rect) const override { return scaled(rect, kLifted); }

    void draw(QPainter* painter) override
    {
        QPoint origin;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &origin, NoPad);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // The target is measured in logical pixels and the source in the pixmap's own: at a ratio
        // of 2, a block 388 wide has a picture 776 wide.
        painter->drawPixmap(scaled({origin, picture.deviceIndependentSize()}, scale_.value()), picture, picture.rect());
    }

    Tween scale_;
};

/// The choices of a setting as segments whose ids are `prefix` and the value.
MenuEntry segmentsOf(Text caption, QChar prefix, std::span<const int> choices, int current, double unit)
{
    MenuEntry entry{.id = prefix, .label = std::move(caption)};
    for (const int choice : choices)
        entry.segments.push_back(
            {.id = prefix + QString::number(choice),
             .label = [number = QString::number(choice / unit)] { return i18n::localizeDecimal(number); },
             .checked = choice == current});
    return entry;
}

Task<> showGraphMenu(AppController& app, QPoint position)
{
    Settings& settings = app.settings;
    const std::vector entries{
        segmentsOf("Период, мин"_tr, 'm', kGraphMinutesChoices, settings.graphMinutes, 1),
        segmentsOf("Обновление, с"_tr, 't', kTrafficMsChoices, settings.trafficMs, 1000),
        MenuEntry{.id = "days", .icon = Icon::barChart, .label = "Статистика трафика"_tr, .startsGroup = true},
        moveBlockEntry(settings, "graph"), menuEntry("close", Icon::close, "Закрыть"_tr)};
    // A menu closed without a choice gives an empty string, which matches none of the branches.
    const QString choice = (co_await showContextMenu(position, entries)).value_or(QString());
    // The whole words must be compared before the prefixes: "move" also starts with 'm' and would
    // otherwise be read as a number of minutes.
    if (choice == "days")
        showTrafficStatsSheet(app);
    else if (choice == "move")
        moveHomeBlock(settings, "graph");
    else if (choice == "close")
        app.speed.setShowGraph(false);
    else if (choice.startsWith('m'))
        app.speed.setGraphMinutes(choice.mid(1).toInt());
    else if (choice.startsWith('t'))
        app.speed.setGraphPeriodMs(choice.mid(1).toInt());
}

// The id is taken by value because the coroutine uses it after the wait, when a caller's string
// may be gone.
Task<> showHomeCardMenu(Settings& settings, QString id, QPoint position)
{
    const std::vector entries{menuEntry("home", Icon::removeCircleOutline, "Убрать с главного экрана"_tr)};
    // The menu has a single entry, so any answer means removal. HomePage::shownIds() then no
    // longer lists the card.
    if (co_await showContextMenu(position, entries))
        settings.set(&Settings::homeWidgets, settings.homeWidgets - QSet{id});
}

}  // namespace

QWidget* graphBlock(AppController& app, DashboardDragState& drag)
{
    auto* block = named(new BlockFrame(new SpeedGraphCard(app.context, app.speed)), "graph block");
    auto* lift = new DragLift(block);
    const auto start = [lift, &drag](QPoint) {
        // Clears what an earlier drag may have left, before the first move of this one is judged.
        drag.swapLatch = false;
        lift->setLifted(true);
    };
    const auto move = [&app, &drag](QPoint position) { dragHomeBlock(app.settings, drag, "graph", position); };
    new LocationDragSource(
        block, {.onDragStart = start, .onDragUpdate = move, .onDragEnd = [lift] { lift->setLifted(false); }});
    new ContextMenuArea(block, [&app](QPoint position) { spawn(showGraphMenu(app, position)); });
    drag.blocks["graph"] = block;
    return block;
}

QWidget* homeCardView(AppController& app, const QString& id)
{
    // Every id other than "days" gives the share card; an unknown one is not rejected. The cast
    // gives both branches of the conditional a common type.
    QWidget* view = id == "days" ? static_cast<QWidget*>(new AccountTrafficView(app)) : new ServerShareCard(app);
    auto* frame = named(new BlockFrame(view), "home card " + id);
    new ContextMenuArea(frame, [&app, id](QPoint position) { spawn(showHomeCardMenu(app.settings, id, position)); });
    return frame;
}

}  // namespace kivo::ui
