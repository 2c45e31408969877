/*
 * Places two widgets side by side, each centred in the height of the taller one, or the trailing
 * one below the lead at the left edge. The choice is made anew for each width, from the room the
 * trailing part leaves for the lead.
 */
#include "app/ui/kit/two_pane_row.h"

#include "app/ui/kit/layout.h"

#include <algorithm>
#include <utility>

namespace kivo::ui {
namespace {

constexpr int kGap = 6;
constexpr int kLeadFloor = 130;

class TwoPaneLayout : public Arrangement {
public:
    TwoPaneLayout(QWidget* owner, const int& minLeadWidth) : Arrangement(owner), minLeadWidth_(minLeadWidth) {}

private:
    int naturalWidth() const override
    {
        // Starts one gap short, as the first pane has none before it: 100 and 80 give 186.
        int width = -kGap;
        for (const QWidget* pane : children())
            width += kGap + preferredWidth(pane);
        return std::max(0, width);
    }

    std::vector<QRect> arrange(int width, std::optional<int>) const override
    {
        const Widgets panes = children();
        if (panes.empty())
            return {};
        const QRect fullLead(0, 0, width, heightFor(panes.front(), width));
        if (panes.size() == 1)
            return {fullLead};

        const int trailingWidth = std::min(width, preferredWidth(panes.back()));
        const QSize trailing(trailingWidth, heightFor(panes.back(), trailingWidth));
        const int leadWidth = width - kGap - trailingWidth;
        // With a trailing part of 120, a width of 300 leaves 174 and fits; 250 leaves 124, under
        // the floor, and stacks. A minimum below the floor changes nothing.
        if (leadWidth < std::max(minLeadWidth_, kLeadFloor))
            return {fullLead, QRect({0, fullLead.height() + kGap}, trailing)};

        const int leadHeight = heightFor(panes.front(), leadWidth);
        const int height = std::max(leadHeight, trailing.height());
        return {QRect(0, (height - leadHeight) / 2, leadWidth, leadHeight),
                QRect({width - trailingWidth, (height - trailing.height()) / 2}, trailing)};
    }

    // Refers to the member of the row, so setMinLeadWidth() needs only to invalidate the layout.
    const int& minLeadWidth_;
};

}  // namespace

TwoPaneRow::TwoPaneRow(QWidget* lead, QWidget* trailing, int minLeadWidth) : minLeadWidth_(minLeadWidth)
{
    auto* panes = new TwoPaneLayout(this, minLeadWidth_);
    panes->insert(0, lead);
    panes->insert(1, trailing);
}

void TwoPaneRow::setMinLeadWidth(int width)
{
    if (std::exchange(minLeadWidth_, width) != width)
        layout()->invalidate();
}

}  // namespace kivo::ui
