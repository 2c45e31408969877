#pragma once

#include "app/ui/kit/tappable.h"

namespace kivo::ui {

/// The line above a group of servers: an arrow that shows whether it is open, its title, its count and a rule.
class ServerGroupHeader : public Tappable {
public:
    ServerGroupHeader(Text title, Action onTap);

    void setContent(qsizetype count, bool collapsed);
    /// Marks the group as the target of a drop.
    void setHighlighted(bool highlighted);

private:
    void paintEvent(QPaintEvent*) override;

    BoundText title_ = paintedText(this);
    QString count_;
    bool highlighted_ = false;
    Tween turn_;
};

}  // namespace kivo::ui
