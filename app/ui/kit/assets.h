#pragma once

#include "app/ui/kit/icons.h"

#include <QFont>
#include <QPainterPath>
#include <QPixmap>
#include <QString>

// The bundled fonts and pictures.
namespace kivo::ui {

/// Registers the fonts of `folder` and finds all later assets there. Call it once, before the first widget is made.
void loadAssets(const QString& folder);

/// The full path of a bundled file, such as "tray_on.ico".
QString assetPath(const QString& name);

/// The picture in the file `path`, smoothly scaled to `size` on a display of `pixelRatio`; null if it can't be read.
QPixmap scaledPicture(const QString& path, QSize size, double pixelRatio);

/// The file of a country's flag; empty unless `countryCode` is two letters, in either case, that have one.
QString flagPath(const QString& countryCode);

QFont textFont(int weight);

/// The outline of `icon` within the unit square.
const QPainterPath& iconOutline(Icon icon);

}  // namespace kivo::ui
