#pragma once

#include "app/ui/kit/animation.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

class TabButton;

/// The pages of the main frame, in their order.
enum class Tab { home, account, settings };

/// The bar at the foot of the window. Its frame stretches towards the chosen tab and then contracts around it.
class TabBar : public Box {
public:
    static constexpr int kHeight = 58;

    explicit TabBar(std::function<void(Tab)> onChosen);

    void setCurrent(Tab tab);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<TabButton*> buttons_;
    Box* strip_;
    Tween leftEdge_{this, 0ms};  ///< Both in tab widths.
    Tween rightEdge_{this, 0ms, curve::kLinear, 1};
};

}  // namespace kivo::ui
