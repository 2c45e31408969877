#pragma once

#include "app/core/i18n.h"
#include "app/model/enums.h"
#include "app/ui/kit/tappable.h"
#include "app/ui/main/servers/grid_layout.h"
#include "app/ui/main/servers/ping_label.h"

#include <QPointer>

namespace kivo::ui {

/// All that a tile shows.
struct TileLook {
    ServerView form = ServerView::rows;
    QString label;
    bool isAuto = false;
    QString countryCode = {};
    PingState ping = {};
    bool selected = false;
    bool hidden = false;
    bool unavailable = false;

    bool operator==(const TileLook&) const = default;
};

CellSize cellSizeOf(ServerView form);

/// A location or an automatic choice as a row, a large tile or a compact one. Its first look shows at once, and later
/// ones ease in.
class ServerTile : public Tappable {
public:
    ServerTile(QWidget* parent, const TileLook& look, Action onTap);

    void setLook(const TileLook& look);
    double cornerRadius() const;

private:
    struct Texts {
        QString label;
        QString tooltip;
    };

    /// What the picture depends on besides the look.
    struct Shading {
        QSize size;
        double pixelRatio = 0;
        double hover = 0;
        double selection = 0;
        double grey = 0;
        int pingWidth = 0;

        bool operator==(const Shading&) const = default;
    };

    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void nextCheckState() override {}

    void describeLook();
    void updateGlow();
    Texts texts() const;
    TextStyle labelStyle() const;
    QRect iconLine() const;
    QPixmap makePicture(const Shading& shading) const;
    QPixmap makeSurface(const Shading& shading) const;

    TileLook look_;
    std::optional<i18n::Language> describedIn_;
    PingReadout ping_;
    Tween hover_;
    Tween selection_;
    Tween grey_;
    class SelectionGlow;
    QPointer<SelectionGlow> glow_;

    // Everything but the ping is painted once, so that scrolling only copies.
    QPixmap picture_;
    Shading pictured_;
};

}  // namespace kivo::ui
