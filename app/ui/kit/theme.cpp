#include "app/ui/kit/theme.h"

#include "app/ui/kit/assets.h"

#include <QFont>
#include <QFontMetricsF>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace kivo::ui {

QColor alpha(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return color;
}

QColor mix(const QColor& from, const QColor& to, double share)
{
    const auto at = [t = float(std::clamp(share, 0.0, 1.0))](float a, float b) { return std::lerp(a, b, t); };
    return QColor::fromRgbF(at(from.redF(), to.redF()), at(from.greenF(), to.greenF()), at(from.blueF(), to.blueF()),
                            at(from.alphaF(), to.alphaF()));
}

QFont TextStyle::font() const
{
    QFont font = textFont(weight);
    font.setPixelSize(size);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

int TextStyle::widthOf(const QString& text) const
{
    return qCeil(QFontMetricsF(font()).horizontalAdvance(text));
}

double Curve::operator()(double progress) const
{
    if (progress <= 0 || progress >= 1)
        return std::clamp(progress, 0.0, 1.0);

    const auto bezier = [](double a, double b, double t) {
        return 3 * t * (1 - t) * (a * (1 - t) + b * t) + t * t * t;
    };
    double low = 0;
    double high = 1;
    while (high - low > 1e-6) {
        const double middle = (low + high) / 2;
        (bezier(x1, x2, middle) < progress ? low : high) = middle;
    }
    return bezier(y1, y2, low);
}

Surface surface::tinted(const QColor& color, double fillOpacity, double borderOpacity, double radius)
{
    return {alpha(color, fillOpacity), alpha(color, borderOpacity), radius};
}

}  // namespace kivo::ui
