/*
 * Keeps one process-wide record of the asset folder, font families and flag files, which
 * loadAssets fills and the lookups read. Pictures and icon outlines are made on first request:
 * outlines stay for the life of the process, pictures sit in QPixmapCache, which may drop them.
 * The record has no lock, so keep the calls on the GUI thread.
 */
#include "app/ui/kit/assets.h"

#include "app/ui/kit/theme.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QPixmapCache>
#include <QTransform>

#include <map>

namespace kivo::ui {
namespace {

struct Assets {
    QString folder;
    std::map<int, QString> textFamilies;
    QString iconFamily;
    // iconOutline hands out references to these values; a std::map keeps them valid while other
    // icons are added.
    std::map<Icon, QPainterPath> outlines;
    // Keyed by file base name. flagPath looks up in lower case, so the file names must be lower
    // case too.
    QHash<QString, QString> flags;
};

Assets& assets()
{
    static Assets instance;
    return instance;
}

// If the font can't be loaded the id is -1, the family list is empty, and value(0) turns that into
// an empty name.
QString registerFont(const QString& name)
{
    const int id = QFontDatabase::addApplicationFont(assetPath("fonts/" + name));
    return QFontDatabase::applicationFontFamilies(id).value(0);
}

QFont unhintedFont(const QString& family)
{
    QFont font(family);
    font.setHintingPreference(QFont::PreferNoHinting);  // A text then has one width at every display scale.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);  // Coloured fringes would show in fades and snapshots.
    return font;
}

}  // namespace

void loadAssets(const QString& folder)
{
    // Must come first: the font and flag paths below are built from it.
    assets().folder = folder;
    for (const int weight : {400, 500, 600, 700})
        assets().textFamilies[weight] = registerFont(QString("text-%1.otf").arg(weight));
    assets().iconFamily = registerFont("icons.ttf");
    for (const QFileInfo& flag : QDir(assetPath("flags")).entryInfoList(QDir::Files))
        assets().flags[flag.baseName()] = flag.filePath();
    QApplication::setFont(type::kBody.font());
}

QString assetPath(const QString& name)
{
    return assets().folder + '/' + name;
}

QPixmap scaledPicture(const QString& path, QSize size, double pixelRatio)
{
    const QSize pixels = size * pixelRatio;
    // The path is appended after the arg calls, so a "%1" within it is not taken for a
    // placeholder.
    const QString key = QString("picture %1 %2 %3 ").arg(size.width()).arg(size.height()).arg(pixelRatio) + path;
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;

    const QImage source(path);
    // A failed read is not cached, so the next call tries the file again.
    if (source.isNull())
        return {};
    // A size of 20 x 20 at ratio 1.5 gives 30 x 30 pixels; the ratio set below makes it draw as 20
    // x 20 again.
    picture = QPixmap::fromImage(source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    picture.setDevicePixelRatio(pixelRatio);
    QPixmapCache::insert(key, picture);
    return picture;
}

QString flagPath(const QString& countryCode)
{
    return assets().flags.value(countryCode.toLower());
}

// `weight` must be one of the four that loadAssets registers; another one has no family name.
QFont textFont(int weight)
{
    return unhintedFont(assets().textFamilies[weight]);
}

const QPainterPath& iconOutline(Icon icon)
{
    constexpr int kEm = 480;
    // A new entry starts as an empty path, which is what Icon::none keeps.
    const auto [entry, isNew] = assets().outlines.try_emplace(icon);
    if (isNew && icon != Icon::none) {
        QFont font = unhintedFont(assets().iconFamily);
        font.setPixelSize(kEm);
        const auto code = char32_t(icon);
        QPainterPath glyph;
        // The y given is the baseline, so a glyph standing on it spans 0 to 480 downwards, and a
        // point at 120 becomes 0.25 below.
        glyph.addText(0, kEm, font, QString::fromUcs4(&code, 1));
        entry->second = QTransform::fromScale(1.0 / kEm, 1.0 / kEm).map(glyph);
        // With the default odd-even rule, overlapping contours would cut holes in the icon.
        entry->second.setFillRule(Qt::WindingFill);
    }
    return entry->second;
}

}  // namespace kivo::ui
