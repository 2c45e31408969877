/*
 * Declares a card that is itself the tap target and keeps pointers to the widgets it updates in
 * place. The two make functions fill the pointers, and refresh then hands its findings to the show
 * functions.
 */
#pragma once

#include "app/engine/engine.h"
#include "app/ui/kit/tappable.h"

namespace kivo::ui {

class ConnectButton;
class ConnectedTimeLabel;
class DottedStatusText;
class Halo;
class IconView;
class Label;
class PictureView;
class PingLabel;
class Reveal;

/// Names the server and the connection's state. A tap anywhere on it connects, cancels or disconnects.
class StatusCard : public Tappable {
public:
    StatusCard(const AppState& state, Engine& engine);

private:
    QWidget* makeTitleRow(const Action& toggle);
    QWidget* makeFiguresRow();

    void refresh();
    std::optional<ServerEntry> shownServer(const std::optional<AutoGroup>& group, VpnStatus status) const;
    void showServer(const std::optional<AutoGroup>& group, const std::optional<ServerEntry>& server);
    void showStatusLine(VpnStatus status);
    Surface currentSurface() const override;

    // Not owned; it must outlive the card.
    Engine& engine_;
    // The status last shown, empty until the first refresh. It tells a real change from a repeated
    // notice.
    std::optional<VpnStatus> status_;
    ColorTween border_;

    // These pointers are null until the constructor has built both rows.
    IconView* bolt_ = nullptr;
    PictureView* flag_ = nullptr;
    Label* title_ = nullptr;
    PictureView* smallFlag_ = nullptr;
    QWidget* statusLine_ = nullptr;
    Label* stillText_ = nullptr;
    DottedStatusText* busyText_ = nullptr;
    ConnectedTimeLabel* time_ = nullptr;
    ConnectButton* button_ = nullptr;
    Halo* buttonGlow_ = nullptr;
    Reveal* figures_ = nullptr;
    QWidget* divider_ = nullptr;
    QWidget* speeds_ = nullptr;
    PingLabel* ping_ = nullptr;
};

}  // namespace kivo::ui
