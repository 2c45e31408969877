#pragma once

#include "app/ui/kit/animation.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/text.h"
#include "app/ui/kit/theme.h"

#include <QWidget>

#include <optional>

namespace kivo::ui {

class IconView;
class Label;

class Spinner : public QWidget {
public:
    explicit Spinner(int size = 32, const QColor& color = color::kAccent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
    Animation spin_;
};

/// The base of the views that show a progress from 0 to 1, or a moving line while there is none.
class ProgressView : public QWidget {
public:
    void setProgress(std::optional<double> progress);
    void setColor(const QColor& color) { color_.animateTo(color); }

protected:
    ProgressView(const QColor& color, int height);

    std::optional<double> progress() const { return progress_; }
    QColor color() const { return color_.value(); }
    /// The part of `track` to fill in this frame.
    QRectF filledPart(const QRectF& track) const;
    virtual void progressChanged() {}

private:
    std::optional<double> progress_;
    ColorTween color_;
    Tween fill_;
    Animation sweep_;
};

class ProgressBar : public ProgressView {
public:
    explicit ProgressBar(int height = 4, const QColor& color = color::kAccent) : ProgressView(color, height) {}

protected:
    void paintEvent(QPaintEvent*) override;
};

/// A pill with an icon and a label that fills as the work proceeds, and shows the percentage.
class ProgressPill : public ProgressView {
public:
    ProgressPill(const QColor& color, Icon icon, Text label);

    void setContent(Icon icon, Text label);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void progressChanged() override;

    IconView* icon_;
    Label* label_;
    Label* percent_;
};

}  // namespace kivo::ui
