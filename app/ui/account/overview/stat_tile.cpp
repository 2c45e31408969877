#include "app/ui/account/overview/stat_tile.h"

#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

constexpr TextStyle kValueStyle = type::kBody.bold();
constexpr TextStyle kSuffixStyle = type::kBody.semibold().muted();
constexpr int kSmallestSize = 9;
constexpr int kChevronWidth = 14;
/// Between a long value and the chevron, which has little room of its own on the left.
constexpr int kChevronGap = 3;

int widthAt(const AccountStat& stat, int size)
{
    return kValueStyle.sized(size).widthOf(stat.value) + kSuffixStyle.sized(size).widthOf(stat.suffix);
}

}  // namespace

AccountStatTile::AccountStatTile(Text caption, std::function<std::vector<PopupMenuItem>()> menuItems)
    : menuItems_(std::move(menuItems)),
      menu_(this, menuItems_, [this] { return stat_.summary; }),
      valueLine_(withHeight(new QWidget, 20)),
      bar_(new SegmentBar)
{
    auto* content = column(0, {label(std::move(caption), type::kCaption)->lines(1)->centered(), valueLine_, bar_});
    setOnlyChild(this, content->pad(4, 6, 4, 3));
    on(surface::kInset);
    setTooltip(this, [this] { return stat_.summary; });
}

void AccountStatTile::setStat(const AccountStat& stat)
{
    const bool hasMenu = !menuItems_().empty();
    if (stat == stat_ && hasMenu == hasMenu_)
        return;
    stat_ = stat;
    hasMenu_ = hasMenu;
    bar_->setLevel(stat.bar);
    valueLine_->setAccessibleName(stat.value + stat.suffix);
    describe(this, stat.summary);
    setAction(hasMenu ? Action([this] { menu_.openBelowAnchor(); }) : Action());
    update();
}

void AccountStatTile::paintContent(Painter& painter)
{
    QRect line = valueLine_->geometry().adjusted(3, 0, 0, 0);
    if (hasMenu_) {
        line.setWidth(line.width() - kChevronWidth);
        painter.drawIcon(QRectF(line.right() - 1, line.y(), 18, line.height()), Icon::chevronRight, color::kMuted);
        line.setWidth(line.width() - kChevronGap);
    }

    // A long value first leaves the middle of the tile, and only then gets smaller.
    int size = kValueStyle.size;
    while (size > kSmallestSize && widthAt(stat_, size) > line.width())
        --size;
    const int textWidth = widthAt(stat_, size);
    line.setLeft(std::max(line.left(), std::min((width() - textWidth) / 2, line.right() + 1 - textWidth)));

    const TextStyle style = kValueStyle.sized(size).in(stat_.valueColor);
    painter.drawLabel(line, stat_.value, style);
    painter.drawLabel(line.adjusted(style.widthOf(stat_.value), 0, 0, 0), stat_.suffix, kSuffixStyle.sized(size));
}

}  // namespace kivo::ui
