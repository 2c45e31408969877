/*
 * Shows icons, picture files, flags and QR codes in widgets of a fixed size. The setters store a
 * value and ask for a repaint only if it differs, and paintEvent draws from the stored fields with
 * a new Painter. PictureView keeps just a path or a country code and finds out while painting
 * whether it needs its fallback, whereas QrView encodes its text once, when it is set. The views
 * are created without a parent, so whoever takes one in has to own it.
 */
#include "app/ui/kit/pictures.h"

#include "app/ui/kit/assets.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/paint.h"

#include <qrcodegen.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kivo::ui {
namespace {

QImage encodeQr(const QString& text)
{
    try {
        const auto code = qrcodegen::QrCode::encodeText(text.toUtf8().constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        // One pixel for each module, without the white border that a scanner needs; paintEvent
        // leaves that around the code.
        QImage modules(code.getSize(), code.getSize(), QImage::Format_RGB32);
        for (int y = 0; y < code.getSize(); ++y) {
            for (int x = 0; x < code.getSize(); ++x)
                modules.setPixelColor(x, y, code.getModule(x, y) ? color::kBlack : color::kWhite);
        }
        return modules;
    } catch (const qrcodegen::data_too_long&) {
        return {};
    }
}

}  // namespace

IconView::IconView(Icon icon, int size, const QColor& color) : icon_(icon), size_(size), color_(color)
{
    setFixedSize(size, size);
}

void IconView::setIcon(Icon icon)
{
    // std::exchange stores the new value and returns the old one for the comparison.
    if (std::exchange(icon_, icon) != icon)
        update();
}

void IconView::setColor(const QColor& color)
{
    if (std::exchange(color_, color) != color)
        update();
}

IconView* IconView::onTile(int side, double radius)
{
    // Only the widget takes the tile's size; the icon keeps `size_`. A radius of 0 is a square
    // tile, so a negative one stands for no tile.
    setFixedSize(side, side);
    tileRadius_ = radius;
    return this;
}

void IconView::paintEvent(QPaintEvent*)
{
    Painter painter(this);
    painter.setOpacity(opacityOf(this));
    if (tileRadius_ >= 0)
        painter.fillRounded(rect(), tileRadius_, alpha(color_, 0.16));
    painter.drawIcon(centeredSquare(rect(), size_), icon_, color_);
}

IconView* icon(Icon icon, int size, const QColor& color)
{
    return new IconView(icon, size, color);
}

PictureView::PictureView(QSize size, Icon fallback) : fallback_(fallback)
{
    setFixedSize(size);
}

void PictureView::setFile(const QString& path)
{
    if (std::exchange(path_, path) != path)
        update();
}

void PictureView::setCountry(const QString& countryCode)
{
    if (std::exchange(countryCode_, countryCode) != countryCode)
        update();
}

void PictureView::paintEvent(QPaintEvent*)
{
    Painter painter(this);
    // A path goes before a country: if its file can't be read, the fallback icon is shown and not
    // the flag.
    if (!(path_.isEmpty() ? painter.drawFlag(rect(), countryCode_) : painter.drawPicture(rect(), path_)))
        painter.drawIcon(centeredSquare(rect(), std::min(20, height() + 2)), fallback_, color::kMuted);
}

PictureView* flag(const QString& countryCode, QSize size, Icon fallback)
{
    auto* view = new PictureView(size, fallback);
    view->setCountry(countryCode);
    return view;
}

PictureView* logo(int size)
{
    auto* view = new PictureView({size, size});
    view->setFile(assetPath("logo.png"));
    return view;
}

QrView::QrView(const QString& text, int side)
{
    setFixedSize(side, side);
    setText(text);
}

void QrView::setText(const QString& text)
{
    if (std::exchange(text_, text) == text)
        return;
    // An empty text would still encode to a valid code, so it is turned into a null image here,
    // the same as a text that is too long.
    modules_ = text.isEmpty() ? QImage() : encodeQr(text);
    update();
}

void QrView::paintEvent(QPaintEvent*)
{
    constexpr int kMargin = 8;
    Painter painter(this);
    painter.fillRounded(rect(), radius::kControl, color::kWhite);
    if (modules_.isNull())
        return;

    // Modules of a whole number of device pixels scan best.
    const double ratio = devicePixelRatioF();
    // The whole device pixels for one module: a side of 200 at 1x leaves 184 for 29 modules, which
    // gives 6 and a code 174 wide. With less than 1 the code would vanish, so a very dense one
    // runs into the margin instead.
    const double module = std::max(1.0, std::floor((width() - 2 * kMargin) * ratio / modules_.width()));
    // Smoothing would blur the edges of the enlarged modules.
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing, false);
    painter.drawImage(centeredSquare(rect(), module * modules_.width() / ratio), modules_);
}

QWidget* divider(Qt::Orientation orientation)
{
    Box* line = aligned(column(0)->on({.fill = color::kOutline, .radius = 0}), Align::fill);
    return orientation == Qt::Horizontal ? withHeight(line, 1) : withWidth(line, 1);
}

}  // namespace kivo::ui
