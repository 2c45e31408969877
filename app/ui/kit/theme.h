#pragma once

#include <QColor>

#include <array>

class QFont;

// The product's colours, type scale, radii and curves. Screens take them from here and define none of their own.
namespace kivo::ui {

namespace color {
inline constexpr QColor kPage(0x0A, 0x0F, 0x1E);
inline constexpr QColor kSurface(0x12, 0x1A, 0x2E);
inline constexpr QColor kRaised(0x1B, 0x25, 0x40);
inline constexpr QColor kOutline(0x2E, 0x3B, 0x5E);
inline constexpr QColor kText(0xEE, 0xF3, 0xFC);
inline constexpr QColor kMuted(0x94, 0xA3, 0xC4);
inline constexpr QColor kAccent(0x6E, 0xA8, 0xFF);
inline constexpr QColor kOnAccent(0x06, 0x17, 0x2E);

inline constexpr QColor kSuccess(0x6F, 0xE3, 0xA5);
inline constexpr QColor kWarning(0xFF, 0xB8, 0x6B);
inline constexpr QColor kError(0xFF, 0x6B, 0x7D);
inline constexpr QColor kAmber(0xFF, 0xC9, 0x78);  // Automatic choices and announcements.
inline constexpr QColor kViolet(0xB7, 0x94, 0xFF);
inline constexpr QColor kTeal(0x4F, 0xD1, 0xC5);
inline constexpr QColor kYellow(0xFF, 0xD5, 0x4F);
inline constexpr QColor kOnYellow(0x2A, 0x1E, 0x00);
inline constexpr QColor kOrange(0xFF, 0x9F, 0x43);
inline constexpr QColor kOnOrange(0x2A, 0x12, 0x00);

inline constexpr QColor kPingGood(0x3F, 0xBF, 0x6F);
inline constexpr QColor kPingFair(0xFF, 0xD2, 0x3F);
inline constexpr QColor kPingPoor(0xFF, 0x4D, 0x5E);

inline constexpr QColor kCloseButton(0xE8, 0x11, 0x23);  // Windows' own.
/// For the parts of a chart, by rank.
inline constexpr std::array kSeries{kAccent, QColor(0xB3, 0x9D, 0xFF), QColor(0x5E, 0xD6, 0xC2), kAmber,
                                    QColor(0xFF, 0x9E, 0xC7)};
inline constexpr QColor kWhite(0xFF, 0xFF, 0xFF);
inline constexpr QColor kBlack(0, 0, 0);
inline constexpr QColor kClear(0, 0, 0, 0);
}  // namespace color

/// `color` with its opacity multiplied by `opacity`.
QColor alpha(QColor color, double opacity);

/// The colour `share` of the way from `from` to `to`; also `to` at that opacity over an opaque `from`.
QColor mix(const QColor& from, const QColor& to, double share);

/// How a text looks. All digits have one width, so changing figures never jitter.
struct TextStyle {
    int size = 14;
    int weight = 400;  // 400, 500, 600 or 700.
    QColor color = color::kText;
    double lineHeight = 1.35;
    double letterSpacing = 0;

    constexpr TextStyle in(QColor other) const { return {size, weight, other, lineHeight, letterSpacing}; }
    constexpr TextStyle sized(int other) const { return {other, weight, color, lineHeight, letterSpacing}; }
    constexpr TextStyle weighted(int other) const { return {size, other, color, lineHeight, letterSpacing}; }
    constexpr TextStyle leading(double other) const { return {size, weight, color, other, letterSpacing}; }
    constexpr TextStyle spaced(double other) const { return {size, weight, color, lineHeight, other}; }
    constexpr TextStyle semibold() const { return weighted(600); }
    constexpr TextStyle bold() const { return weighted(700); }
    constexpr TextStyle muted() const { return in(color::kMuted); }

    QFont font() const;
    int linePixels() const { return qRound(size * lineHeight); }
    /// The baseline that centres capitals on `middle`.
    double baselineAround(double middle) const { return qRound(middle + 0.36 * size); }
    /// The width of `text` on one line, rounded up.
    int widthOf(const QString& text) const;

    bool operator==(const TextStyle&) const = default;
};

namespace type {
inline constexpr TextStyle kDisplay{28, 700, color::kText, 1.2};
inline constexpr TextStyle kHeadline{20, 600, color::kText, 1.3};
inline constexpr TextStyle kTitle{16, 600};
inline constexpr TextStyle kBody{14, 400};
inline constexpr TextStyle kLabel{13, 600};
inline constexpr TextStyle kSmall{12, 400};
inline constexpr TextStyle kCaption = kSmall.muted();
inline constexpr TextStyle kTiny{11, 500};
}  // namespace type

namespace radius {
inline constexpr double kSmall = 8;
inline constexpr double kRow = 10;
inline constexpr double kControl = 12;
inline constexpr double kTile = 14;
inline constexpr double kCard = 20;
inline constexpr double kRound = 1000;  // Fully rounded ends.
}  // namespace radius

/// A cubic Bézier easing curve from (0, 0) to (1, 1).
struct Curve {
    double x1, y1, x2, y2;

    double operator()(double progress) const;
};

namespace curve {
inline constexpr Curve kLinear{0, 0, 1, 1};
inline constexpr Curve kEaseOut{0, 0, 0.58, 1};
inline constexpr Curve kEaseInOut{0.42, 0, 0.58, 1};
inline constexpr Curve kEaseOutCubic{0.215, 0.61, 0.355, 1};
inline constexpr Curve kEaseInOutCubic{0.645, 0.045, 0.355, 1};
inline constexpr Curve kOvershoot{0.175, 0.885, 0.32, 1.275};
}  // namespace curve

/// A rounded rectangle with a fill and a border on its inside.
struct Surface {
    QColor fill = color::kClear;
    QColor border = color::kClear;
    double radius = radius::kControl;
    double borderWidth = 1;
};

namespace surface {
inline constexpr Surface kCard{color::kSurface, color::kOutline, radius::kCard};
inline constexpr Surface kTile{color::kRaised, color::kOutline, radius::kControl};
inline constexpr Surface kPanel{QColor(0x12, 0x1A, 0x2E, 0xB8), color::kOutline, radius::kControl};  // Translucent.
inline constexpr Surface kBlock{kPanel.fill, color::kOutline, 16};  // A card of the home page.
inline constexpr Surface kInset{QColor(0x1B, 0x25, 0x40, 0x73), color::kOutline, radius::kControl};  // In a card.
inline constexpr Surface kOutlined{color::kClear, color::kOutline, radius::kControl};

/// A wash of `color` inside a stronger border of it.
Surface tinted(const QColor& color, double fillOpacity = 0.12, double borderOpacity = 0.5,
               double radius = radius::kControl);
}  // namespace surface

}  // namespace kivo::ui
