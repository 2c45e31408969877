/*
 * Shows which server is used or would be used, the state of the connection, and the speeds and
 * ping below. The constructor builds the widgets once, and from then on refresh reads the engine
 * anew and passes one status to all the parts, so they cannot disagree within a pass. Taps on the
 * card and on its button run the same toggle. The card changes no state itself: it starts the
 * toggle and shows the outcome when the app's state changes.
 */
#include "app/ui/main/home/status_card.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/home/connect_button.h"
#include "app/ui/main/home/live_figures.h"
#include "app/ui/main/servers/ping_label.h"

namespace kivo::ui {
namespace {

constexpr TextStyle kStatus = type::kLabel.weighted(500);

}  // namespace

StatusCard::StatusCard(const AppState& state, Engine& engine) : engine_(engine), border_(this, 300ms, color::kOutline)
{
    // Captures the engine by reference, so the engine must outlive the card and its button.
    const Action toggle = [&engine] { spawn(engine.connection.toggleConnection()); };
    setObjectName("connection card");
    setAction(toggle);
    setFocusPolicy(Qt::NoFocus);  // The button takes it.
    // Both rows must exist before the first refresh, which uses their widgets without checking for
    // null.
    setOnlyChild(this, column(0, {makeTitleRow(toggle), makeFiguresRow()}));
    keepFresh(this, [this] { refresh(); }).onChanged(state);
}

QWidget* StatusCard::makeTitleRow(const Action& toggle)
{
    bolt_ = ui::icon(Icon::bolt, 26, color::kAmber);
    flag_ = flag({}, {28, 20});
    title_ = named(label({}, type::kTitle.bold())->lines(1), "connection server");
    smallFlag_ = flag({}, {18, 13}, Icon::none);
    stillText_ = label()->lines(1);
    busyText_ = aligned(new DottedStatusText({}, kStatus.in(color::kAccent)), Align::start);
    time_ = new ConnectedTimeLabel;
    statusLine_ = named(column(0, {stillText_, busyText_, time_}), "connection status");
    button_ = named(new ConnectButton(toggle), "connect button");

    // The bolt and the flag share a slot of fixed width, so the title does not shift when one
    // takes the other's place.
    auto* mark = withWidth(column(0, {bolt_, flag_})->align(Align::center), 28);
    auto* texts = column(2, {row(6, {title_, smallFlag_}), statusLine_});
    auto* titleRow = row(12, {mark, expanded(texts), button_})->pad(16);
    buttonGlow_ = new Halo(button_, 18, {alpha(color::kAccent, 0.4), 12}, 220ms);
    return titleRow;
}

QWidget* StatusCard::makeFiguresRow()
{
    speeds_ = row(16, {new SpeedIndicator(engine_.speed, SpeedIndicator::Direction::download),
                       new SpeedIndicator(engine_.speed, SpeedIndicator::Direction::upload)});
    ping_ = named(new PingLabel, "connection ping");
    auto* figures = withHeight(row(8, {speeds_, spacer(), ping_}), 42);
    divider_ = named(divider(), "connection divider");
    return figures_ = new Reveal(column(0, {divider_, figures})->pad(16, 0, 16, 1));
}

void StatusCard::refresh()
{
    const VpnStatus status = engine_.connection.effectiveStatus();
    const bool connected = status == VpnStatus::connected;
    const auto group = engine_.servers.choice.activeAutoGroup();
    const auto server = shownServer(group, status);
    showServer(group, server);
    showStatusLine(status);

    setPaused(status == VpnStatus::disconnecting);
    // Sets only the target of the tween; currentSurface supplies the colour of the moment.
    border_.animateTo(connected ? alpha(color::kSuccess, 0.45) : color::kOutline);
    button_->setStatus(status);
    buttonGlow_->setLit(connected);

    const ServerHealth& health = engine_.servers.health;
    // The row is open in every state but disconnected. While connecting or disconnecting, it holds
    // the ping without the speeds.
    figures_->setOpen(status != VpnStatus::disconnected);
    setShown(speeds_, connected);
    setShown(divider_, connected);  // Over the ping alone, it would underline nothing.
    // Without a server there is neither a ping nor a measurement to show, and the checks keep the
    // empty optional from being read.
    ping_->setPing(server ? health.displayedPing(*server) : std::nullopt, server && health.isMeasuring(*server));
}

// While connected or disconnecting, the server in use wins, even if another has been chosen since.
// Otherwise it is the one the choice points to: the group's best candidate, or the selected server
// when no group is active.
std::optional<ServerEntry> StatusCard::shownServer(const std::optional<AutoGroup>& group, VpnStatus status) const
{
    const auto inUse = engine_.connection.currentServer();
    if (inUse && (status == VpnStatus::connected || status == VpnStatus::disconnecting))
        return inUse;
    const ServerChoice& choice = engine_.servers.choice;
    if (!group)
        return choice.selectedServer();
    return choice.bestCandidate(*group);
}

void StatusCard::showServer(const std::optional<AutoGroup>& group, const std::optional<ServerEntry>& server)
{
    const QString country = server ? server->countryCode().value_or(QString()) : QString();
    // An active group gives the title its own label, and its server is told only by the small flag
    // beside it.
    title_->setText(group ? engine_.servers.choice.autoGroupLabel(*group) : server->nameWithoutFlag());
    (group ? smallFlag_ : flag_)->setCountry(country);
    // With a group the bolt stands in the mark's slot and the flag moves beside the title; without
    // one, only the large flag is shown.
    setShown(bolt_, group.has_value());
    setShown(smallFlag_, group.has_value());
    setShown(flag_, !group);
}

void StatusCard::showStatusLine(VpnStatus status)
{
    // Fades only when the status differs from the last one shown, so refreshes for other reasons
    // cause no flicker. status_ is empty at first, so the first call counts as a change.
    if (std::exchange(status_, status) != status)
        crossFade(statusLine_, 250ms);

    const bool connected = status == VpnStatus::connected;
    const bool connecting = status == VpnStatus::connecting;
    // Empty in every state but connected, so the time of an earlier connection is not shown.
    const auto since = connected ? engine_.connection.connectedAt() : std::nullopt;
    time_->setConnectedAt(since);
    busyText_->setText(engine_.connection.reconnecting() ? "Переподключение"_tr : "Подключение"_tr);
    setShown(busyText_, connecting);
    stillText_->setText(connected                            ? "VPN включён"_tr
                        : status == VpnStatus::disconnecting ? "Отключение"_tr
                                                             : "VPN выключен"_tr);
    stillText_->setTextStyle(kStatus.in(connected ? color::kSuccess : color::kMuted));
    // One of the three lines is visible: the busy one while connecting, the time once it is known,
    // this one otherwise. When connected without a known time, it reads "VPN включён".
    setShown(stillText_, !connecting && !since);
}

Surface StatusCard::currentSurface() const
{
    // Read from the tween each time, so the border can be drawn in the colours between two states.
    return {surface::kCard.fill, border_.value(), radius::kCard};
}

}  // namespace kivo::ui
