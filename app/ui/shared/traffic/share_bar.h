#pragma once

#include "app/ui/kit/layout.h"
#include "app/ui/shared/traffic/traffic_figures.h"

namespace kivo::ui {

class Label;

/// A rounded bar of coloured parts, from the left. What they leave shows the track.
class ShareBar : public QWidget {
public:
    struct Part {
        qint64 bytes = 0;
        QColor color;

        bool operator==(const Part&) const = default;
    };

    explicit ShareBar(int height) { setFixedHeight(height); }

    /// `whole` bytes fill the bar.
    void setParts(QList<Part> parts, qint64 whole);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<Part> parts_;
    qint64 whole_ = 0;
};

/// How the subscription's traffic divides between this device and the others, under a line. Hidden without a share.
class DeviceShareBlock : public Box {
public:
    DeviceShareBlock();

    void setShare(const std::optional<DeviceShare>& share);

private:
    ShareBar* bar_;
    Label* own_;
    Label* others_;
};

/// "1,5 ГБ · 42 %".
QString shareText(qint64 part, qint64 whole);

}  // namespace kivo::ui
