#include "app/ui/account/overview/stat_tile.h"

#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

constexpr TextStyle kValueStyle = type::kBody.bold();
constexpr TextStyle kSuffixStyle = type::kBody.semibold().muted();
constexpr int kSmallestSize = 9;
/// The chevron of a tile with a menu, and as much room on the value's other side, so that the value stays centred.
constexpr int kChevronSize = 18;
constexpr int kInset = 7;
/// The bar stands further in than the texts.
constexpr int kBarInset = 2;

int widthAt(const AccountStat& stat, int size)
{
    return kValueStyle.sized(size).widthOf(stat.value) + kSuffixStyle.sized(size).widthOf(stat.suffix);
}

}  // namespace

AccountStatTile::AccountStatTile(Text caption, std::function<std::vector<PopupMenuItem>()> menuItems)
    : menuItems_(std::move(menuItems)),
      menu_(this, menuItems_, [this] { return stat_.summary; }),
      valueLine_(named(withHeight(new QWidget, 20), "stat value")),
      bar_(named(new SegmentBar, "stat bar"))
{
    // The bar keeps room for its glow on every side, which the insets around it leave out.
    constexpr int kRoom = SegmentBar::kRoom;
    auto* texts = column(1, {label(std::move(caption), type::kCaption)->lines(1)->centered(), valueLine_});
    auto* content = column(6 - kRoom, {texts->pad(kRoom - kBarInset, 0), bar_});
    setOnlyChild(this, content->pad(kInset + kBarInset - kRoom, 6, kInset + kBarInset - kRoom, 8 - kRoom));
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
    QRect line = valueLine_->geometry();
    if (hasMenu_) {
        painter.drawIcon(QRectF(line.right() + 1 - kChevronSize, line.y(), kChevronSize, line.height()),
                         Icon::chevronRight, color::kMuted);
        line.adjust(kChevronSize, 0, -kChevronSize, 0);
    }

    int size = kValueStyle.size;
    while (size > kSmallestSize && widthAt(stat_, size) > line.width())
        --size;
    line.setLeft(line.left() + std::max(0, (line.width() - widthAt(stat_, size)) / 2));

    const TextStyle style = kValueStyle.sized(size).in(stat_.valueColor);
    painter.drawLabel(line, stat_.value, style);
    painter.drawLabel(line.adjusted(style.widthOf(stat_.value), 0, 0, 0), stat_.suffix, kSuffixStyle.sized(size));
}

}  // namespace kivo::ui
