#pragma once

#include <QWidget>

namespace kivo::ui {

/// A lead with a trailing part at its right edge, or below it when the lead would get too narrow.
class TwoPaneRow : public QWidget {
public:
    TwoPaneRow(QWidget* lead, QWidget* trailing, int minLeadWidth = 0);

    void setMinLeadWidth(int width);

private:
    int minLeadWidth_;
};

}  // namespace kivo::ui
