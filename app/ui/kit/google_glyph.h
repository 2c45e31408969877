#pragma once

#include <QWidget>

namespace kivo::ui {

/// Google's "G" in its four colours.
class GoogleGlyph : public QWidget {
public:
    explicit GoogleGlyph(int size) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace kivo::ui
