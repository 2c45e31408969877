#pragma once

#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"

#include <QImage>
#include <QWidget>

// Small views of a fixed size that only show something.
namespace kivo::ui {

class IconView : public QWidget {
public:
    IconView(Icon icon, int size, const QColor& color);

    void setIcon(Icon icon);
    void setColor(const QColor& color);
    /// Puts the icon in the middle of a tile of `side`, tinted with the icon's colour.
    IconView* onTile(int side, double radius = radius::kRound);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Icon icon_;
    int size_;
    QColor color_;
    double tileRadius_ = -1;
};

IconView* icon(Icon icon, int size = 18, const QColor& color = color::kText);

/// A picture file or a flag, or the muted fallback icon when there is none.
class PictureView : public QWidget {
public:
    explicit PictureView(QSize size, Icon fallback = Icon::none);

    void setFile(const QString& path);
    void setCountry(const QString& countryCode);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Icon fallback_;
    QString path_;
    QString countryCode_;
};

PictureView* flag(const QString& countryCode, QSize size = {26, 19}, Icon fallback = Icon::public_);
PictureView* logo(int size);

/// A QR code on a white rounded square of `side`. A text too long for a code leaves the square empty.
class QrView : public QWidget {
public:
    QrView(const QString& text, int side);

    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QImage modules_;
};

/// A line of one pixel across a column, or down a row.
QWidget* divider(Qt::Orientation orientation = Qt::Horizontal);

}  // namespace kivo::ui
