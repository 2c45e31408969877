#pragma once

#include "app/ui/kit/animation.h"

#include <QWidget>

namespace kivo::ui {

/// The product's name over its version, for the title bar. A highlight can sweep across the name.
class AppHeader : public QWidget {
public:
    AppHeader();

    /// Sweeps once, and again for as long as `goOn` holds.
    void sweepWhile(std::function<bool()> goOn);
    bool sweeping() const { return sweep_.running(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QBrush pieceBrush(QRectF piece, double from, double to, const QColor& base, const QColor& highlight) const;

    Animation sweep_{this, 900ms};
    std::function<bool()> goOn_;
};

}  // namespace kivo::ui
