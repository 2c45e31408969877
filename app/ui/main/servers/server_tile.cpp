/*
 * Draws a tile from its TileLook and animates the change from one look to the next. setLook()
 * stores the look and starts the animations, and their frames ask for a repaint. paintEvent()
 * keeps a finished picture of surface, icon and label, and remakes it only when the look or a
 * value in Shading has changed. The ping, the pressed tint and the focus ring are painted over it
 * each time. The selection's glow is a separate widget behind the tile.
 */
#include "app/ui/main/servers/server_tile.h"

#include "app/ui/kit/kit.h"

#include <cmath>
#include <span>

namespace kivo::ui {
namespace {

constexpr CellSize kRow{std::nullopt, 36, 5};
constexpr CellSize kLarge{124, 64, 8};
constexpr CellSize kCompact{88, 36, 8};

constexpr int kInset = 10;
constexpr int kLargeLabelWidth = 103;
constexpr QSize kFlag(26, 19);
constexpr int kIconSize = 20;
constexpr Duration kRestyle = 160ms;

/// Mixes every pixel `share` of the way towards its luminance.
QPixmap desaturated(const QPixmap& picture, double share)
{
    // In this format each pixel is one QRgb and the lines have no padding, so a single span covers
    // the picture. Mixing is linear, so it works on premultiplied channels as they are.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (QRgb& pixel : std::span(reinterpret_cast<QRgb*>(image.bits()), size_t(image.width() * image.height()))) {
        const double grey = 0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel);
        // A channel of 200 with a grey of 100 becomes 150 at a share of 0.5 and 100 at 1.
        const auto mixed = [&](int channel) { return int(channel + (grey - channel) * share); };
        pixel = qRgba(mixed(qRed(pixel)), mixed(qGreen(pixel)), mixed(qBlue(pixel)), qAlpha(pixel));
    }
    return QPixmap::fromImage(std::move(image));
}

PingState shownPing(const TileLook& look)
{
    return look.hidden ? PingState() : look.ping;
}

}  // namespace

// A tile can paint only inside its own rectangle, so a glow around it needs a widget of its own.
class ServerTile::SelectionGlow : public Decoration {
public:
    explicit SelectionGlow(ServerTile* tile) : Decoration(tile, Place::behind) {}

    void setShape(double radius, double strength)
    {
        radius_ = radius;
        strength_ = strength;
        update();
    }

private:
    void paintEvent(QPaintEvent*) override
    {
        Painter(this).drawGlow(targetRect(), radius_, {alpha(color::kAccent, 0.35 * strength_), 16});
    }

    double radius_ = 0;
    double strength_ = 0;
};

CellSize cellSizeOf(ServerView form)
{
    return form == ServerView::rows ? kRow : form == ServerView::compact ? kCompact : kLarge;
}

// The selection and the grey start at the look's own values, so a new tile appears in its state
// without an animation.
ServerTile::ServerTile(QWidget* parent, const TileLook& look, Action onTap)
    : Tappable(nullptr, std::move(onTap)),
      look_(look),
      ping_(this, shownPing(look)),
      hover_(this, kRestyle),
      selection_(this, kRestyle, curve::kEaseOut, look.selected),
      grey_(this, 700ms, curve::kEaseInOut, look.hidden || look.unavailable)
{
    setParent(parent);
    setCheckable(true);
    // One handler for both, as the glow's strength depends on both values.
    selection_.onFrame = grey_.onFrame = [this] {
        updateGlow();
        update();
    };
    describeLook();
    updateGlow();
}

void ServerTile::setLook(const TileLook& look)
{
    if (look != look_) {
        look_ = look;
        // Shading knows nothing of the label, the flag or the form, so paintEvent() would not
        // notice their change by itself.
        picture_ = {};
        ping_.setState(shownPing(look));
        selection_.animateTo(look.selected);
        grey_.animateTo(look.hidden || look.unavailable);
        // The form may have changed the corner radius, which the glow must follow even when no
        // animation runs.
        updateGlow();
        update();
    } else if (describedIn_ == i18n::uiLanguage()) {
        return;  // The same look is described in another language only.
    }
    describeLook();
}

double ServerTile::cornerRadius() const
{
    return look_.form == ServerView::tiles ? radius::kTile : radius::kRow;
}

void ServerTile::paintEvent(QPaintEvent*)
{
    // Whatever the picture depends on besides the look. Focus counts as full hover, and the ping's
    // width is here because a row's label ends before it.
    const Shading shading{size(),
                          devicePixelRatioF(),
                          showsFocus(this) ? 1 : hover_.value(),
                          selection_.value(),
                          grey_.value(),
                          look_.hidden ? 0 : ping_.width()};
    if (picture_.isNull() || shading != pictured_) {
        picture_ = makePicture(shading);
        pictured_ = shading;
    }

    Painter painter(this);
    // An unavailable tile fades from 1 to 0.55 as the grey goes from 0 to 1; a hidden one stays at
    // 0.5.
    painter.setOpacity(look_.hidden ? 0.5 : 1 - 0.45 * shading.grey);
    painter.drawUnscaled({}, picture_);
    if (!look_.hidden)
        ping_.paint(painter, iconLine().adjusted(kFlag.width() + 4, 0, 0, 0));
    painter.setOpacity(1);
    if (isDown())
        painter.fillRounded(rect(), cornerRadius(), alpha(color::kAccent, 0.14));
    if (showsFocus(this))
        painter.drawFocusRing(rect(), cornerRadius(), color::kText);
}

void ServerTile::enterEvent(QEnterEvent*)
{
    hover_.animateTo(1);
    if (const QString tooltip = texts().tooltip; !tooltip.isEmpty())
        requestTooltip(this, rect(), tooltip);
}

void ServerTile::leaveEvent(QEvent*)
{
    hover_.animateTo(0);
}

void ServerTile::describeLook()
{
    describedIn_ = i18n::uiLanguage();
    setChecked(look_.selected);
    if (accessibleName() != look_.label)
        setAccessibleName(look_.label);
    if (const QString ping = look_.hidden ? QString() : look_.ping.text(); ping != accessibleDescription()) {
        setAccessibleDescription(ping);
        // When only the language has changed, setLook() asks for no repaint, yet the ping's text
        // is new.
        update();
    }
}

void ServerTile::updateGlow()
{
    // A selected tile that turns grey loses its glow by degrees: at a grey of 0.25 the strength is
    // 0.75, at 1 it is 0. The widget exists only above 0, which spares one for each unselected
    // tile.
    const double strength = selection_.value() * (1 - grey_.value());
    if (strength == 0) {
        delete glow_;
        return;
    }
    if (!glow_)
        glow_ = new SelectionGlow(this);
    glow_->setShape(cornerRadius(), strength);
}

ServerTile::Texts ServerTile::texts() const
{
    const QString& label = look_.label;
    if (look_.form == ServerView::compact)
        return {{}, label};
    if (look_.form == ServerView::rows || labelStyle().widthOf(label) <= kLargeLabelWidth)
        return {label, {}};

    // A label too wide for a large tile is split at its first bar: "Berlin | fast" shows "Berlin"
    // with "fast" as the tooltip. With nothing before or after the bar, the whole label serves as
    // both.
    const qsizetype bar = label.indexOf('|');
    const QString remark = bar > 0 ? label.mid(bar + 1).trimmed() : QString();
    return remark.isEmpty() ? Texts{label, label} : Texts{label.left(bar).trimmed(), remark};
}

TextStyle ServerTile::labelStyle() const
{
    return look_.isAuto ? type::kBody.bold() : type::kSmall.semibold();
}

/// The line of the icon and the ping, and in a row of the label too.
QRect ServerTile::iconLine() const
{
    const int inset = look_.form == ServerView::compact ? 8 : kInset;
    // In a large tile the line ends at half the height, to leave the label the lower half: at 64
    // it spans 12 to 32, and the label starts at 34. In the other forms it is centred, at 8 for a
    // height of 36.
    const int top = look_.form == ServerView::tiles ? height() / 2 - kIconSize : (height() - kIconSize) / 2;
    return {inset, top, width() - 2 * inset, kIconSize};
}

QPixmap ServerTile::makePicture(const Shading& shading) const
{
    QPixmap picture = makeSurface(shading);
    Painter painter(&picture);
    const QRect line = iconLine();
    const QRect mark(line.topLeft(), kFlag);
    if (look_.isAuto)
        painter.drawIcon(centeredSquare(mark, kIconSize), Icon::bolt, color::kAmber);
    else if (!painter.drawFlag(mark, look_.countryCode))
        painter.drawIcon(centeredSquare(mark, kIconSize), Icon::public_, color::kMuted);

    // In a row the label shares the line with the ping and stops 8 short of it. A compact tile
    // draws none; its label is the tooltip.
    if (look_.form == ServerView::rows)
        painter.drawLabel(line.adjusted(kFlag.width() + kInset, 0, -shading.pingWidth - 8, 0), look_.label,
                          labelStyle());
    else if (look_.form == ServerView::tiles)
        painter.drawLabel(line.translated(0, kIconSize + 2), texts().label, labelStyle());
    // Painting must be over before the pixmap is read or handed on.
    painter.end();
    return shading.grey > 0 ? desaturated(picture, shading.grey) : picture;
}

QPixmap ServerTile::makeSurface(const Shading& shading) const
{
    const auto paint = [&] {
        // Hover moves the surface's opacity from `plain` to `hovered`, so 0.65 and 0.9 give 0.775
        // halfway. Selection then mixes the result towards the accent blend.
        const auto fill = [&](double plain, double hovered, double selected) {
            return mix(alpha(color::kSurface, std::lerp(plain, hovered, shading.hover)),
                       mix(color::kSurface, color::kAccent, selected), shading.selection);
        };
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setStops({{0, fill(0.65, 0.9, 0.42)}, {1, fill(0.3, 0.6, 0.2)}});
        const QColor border = mix(color::kOutline, alpha(color::kAccent, 0.55), shading.hover);

        QPixmap surface = clearPicture(size(), shading.pixelRatio);
        Painter painter(&surface);
        painter.fillRounded(rect(), cornerRadius(), gradient);
        painter.strokeRounded(rect(), cornerRadius(), mix(border, color::kAccent, shading.selection),
                              1 + shading.selection);
        return surface;
    };
    // Surfaces with hover or selection differ from frame to frame, so they are painted afresh and
    // kept out of the cache.
    if (shading.hover > 0 || shading.selection > 0)
        return paint();
    // Tiles at rest with the same size, radius and pixel ratio share one picture. Anything else
    // that `paint` comes to depend on at rest must join this key.
    return cachedPicture(QString::asprintf("tile %d %d %g %g", width(), height(), cornerRadius(), shading.pixelRatio),
                         paint);
}

}  // namespace kivo::ui
