/*
 * Builds the filter's chips from one table and keeps two selections: `chosen_` is what the user
 * pressed, `active_` is what applies to the present counts. A press sets only `chosen_` and calls
 * `onChanged`; the owner must then call `setCounts`, which works out `active_` and redraws the
 * chips.
 */
#include "app/ui/account/devices/kind_filter.h"

#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"

#include <numeric>

namespace kivo::ui {
namespace {

struct KindLook {
    DeviceKind kind;
    const char* id;
    const char* label;
    const char* tooltip;
    Icon icon;
    QColor color;
};

// The rows give the order of the chips, and `setCounts` pairs chip and row by index. Each
// `DeviceKind` needs a row, as `kindColor` uses the row it finds without a check.
constexpr KindLook kKinds[] = {
    {DeviceKind::phone, "kind phone", "Телефон", "Телефоны", Icon::smartphone, color::kViolet},
    {DeviceKind::computer, "kind computer", "ПК", "Компьютеры", Icon::computer, color::kAccent},
    {DeviceKind::tv, "kind tv", "ТВ", "ТВ", Icon::tv, color::kTeal},
    {DeviceKind::other, "kind other", "Другие", "Другие", Icon::devicesOther, color::kMuted},
};

}  // namespace

class KindFilterChip : public Tappable {
public:
    KindFilterChip(QWidget* mark, Action choose)
        : Tappable(nullptr, std::move(choose)), label_(label({}, type::kSmall.semibold())->lines(1))
    {
        setOnlyChild(this, row(4, {mark, label_})->pad(mark ? 7 : 10, 0, 10, 0));
        setFixedHeight(30);
        setCheckable(true);
    }

    void setState(const QString& text, bool selected)
    {
        label_->setText(text);
        label_->setColor(selected ? color::kText : color::kMuted);
        setAccessibleName(text);
        setChecked(selected);
        on(selected ? surface::tinted(color::kAccent, 0.18, 0.6, radius::kRound)
                    : Surface{.border = color::kOutline, .radius = radius::kRound});
    }

private:
    // A checkable button would toggle itself when clicked. With this empty, the checked state
    // comes from `setState` alone and can't drift from the filter.
    void nextCheckState() override {}

    Label* label_;
};

QColor kindColor(DeviceKind kind)
{
    return std::ranges::find(kKinds, kind, &KindLook::kind)->color;
}

KindFilter::KindFilter(Action onChanged) : Box({Flex::Direction::wrap, 4, Align::center}, {})
{
    const auto choose = [=, this](std::optional<DeviceKind> kind) {
        // Holds its own copies of `kind` and `onChanged`, as it runs long after the constructor
        // has returned.
        return [=, this] {
            chosen_ = kind;
            onChanged();
        };
    };
    all_ = add(named(new KindFilterChip(nullptr, choose(std::nullopt)), "kind all"));
    for (const KindLook& look : kKinds) {
        auto* chip = add(named(new KindFilterChip(icon(look.icon, 15, look.color), choose(look.kind)), look.id));
        // The reference stays valid because `look` is a row of the static table.
        chips_.push_back(withTooltip(chip, [&look] { return i18n::tr(look.tooltip); }));
    }
}

void KindFilter::setCounts(const Counts& counts)
{
    // `chosen_` is left alone here. If "tv" was pressed and its count falls to 0, all devices are
    // shown; when the count rises again, the "tv" choice applies again.
    active_.reset();
    int kindsPresent = 0;
    for (size_t index = 0; index < chips_.size(); ++index) {
        const KindLook& look = kKinds[index];
        // Counts go by the enum's value, chips by the row in the table.
        const qsizetype count = counts.at(size_t(look.kind));
        if (count > 0 && chosen_ == look.kind)
            active_ = chosen_;
        kindsPresent += count > 0;
        chips_[index]->setState(i18n::tr(look.label) + ' ' + QString::number(count), active_ == look.kind);
        setShown(chips_[index], count > 0);
    }
    // Counts of 3, 2, 0, 0 give "Все 5" and two kinds, so the filter is shown; 5, 0, 0, 0 hide it.
    all_->setState(i18n::trArgs("Все {n}", {{"n", std::reduce(counts.begin(), counts.end())}}), !active_);
    setShown(this, kindsPresent > 1);
}

}  // namespace kivo::ui
