#include "app/ui/main/split/lazy_rows.h"

#include "app/ui/kit/decoration.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/scroll_area.h"

#include <QApplication>
#include <QScopedValueRollback>

#include <algorithm>

namespace kivo::ui {
namespace {

/// Rows beyond the view, on each side, in parts of its height: a step of the wheel or the keyboard finds them made.
constexpr double kReach = 0.5;
/// Rows that left the view, kept to show the next ones: making a row may take longer than a frame.
constexpr size_t kSparesKept = 12;

}  // namespace

LazyRows::LazyRows(int spacing) : spacing_(spacing)
{
    onPlacementChanged(this, this, [this] { place(); });
}

int LazyRows::heightForWidth(int width) const
{
    int end = 0;
    if (width == topsWidth_) {
        end = tops_.back();
    } else {
        for (qsizetype index = 0; index < rowCount(); ++index)
            end += heightAt(index, width) + spacing_;
    }
    return std::max(0, end - spacing_);
}

const std::vector<int>& LazyRows::tops() const
{
    if (topsWidth_ != width()) {
        tops_.assign(1, 0);
        for (qsizetype index = 0; index < rowCount(); ++index)
            tops_.push_back(tops_.back() + heightAt(index, width()) + spacing_);
        topsWidth_ = width();
    }
    return tops_;
}

QWidget* LazyRows::liveRow(Id id) const
{
    const auto found = live_.find(id);
    return found == live_.end() ? nullptr : found->second;
}

void LazyRows::changed()
{
    dropGoneRows();
    topsWidth_ = -1;
    updateGeometry();
    place();
}

void LazyRows::dropGoneRows()
{
    std::erase_if(live_, [this](const auto& line) {
        if (indexOf(line.first) >= 0)
            return false;
        discard(line.second);
        order_.clear();  // Its address may come back.
        return true;
    });
}

void LazyRows::place()
{
    // Making a row may lay the page out at once, which may resize the list and come back here.
    placementDue_ = true;
    if (placing_ || !isVisible())
        return;
    const QScopedValueRollback busy(placing_, true);
    while (std::exchange(placementDue_, false))
        fillLiveRows();
}

void LazyRows::fillLiveRows()
{
    const ScrollArea* area = ScrollArea::around(this);
    const QWidget* viewport = area ? static_cast<const QWidget*>(area) : window();
    const QRect view(mapFrom(viewport, QPoint()), viewport->size());
    const int reach = int(view.height() * kReach);
    const auto& tops = this->tops();
    const qsizetype count = rowCount();
    // A row runs from its top to the next one's.
    const auto first = std::ranges::upper_bound(tops, view.top() - reach) - tops.begin() - 1;
    const auto end = std::min(count, qsizetype(std::ranges::lower_bound(tops, view.bottom() + reach) - tops.begin()));

    std::vector<qsizetype> shown;
    for (auto index = std::max<qsizetype>(0, first); index < end; ++index)
        shown.push_back(index);
    const QWidget* focus = QApplication::focusWidget();
    for (const auto& [id, line] : live_) {
        if (id == pinned_ || (focus && line->isAncestorOf(focus)))
            shown.push_back(indexOf(id));
    }
    if (count > 0)
        shown.insert(shown.end(), {0, count - 1});  // Where the keyboard comes in.
    std::erase(shown, -1);
    std::ranges::sort(shown);
    const auto [repeated, last] = std::ranges::unique(shown);
    shown.erase(repeated, last);

    std::map<Id, QWidget*> live;
    std::vector<QWidget*> order;
    for (const qsizetype index : shown) {
        if (auto kept = live_.extract(idAt(index)))
            live.insert(std::move(kept));
    }
    for (const auto& [id, line] : std::exchange(live_, {})) {
        if (spares_.size() < kSparesKept) {
            spares_.push_back(line);
            line->hide();
        } else {
            discard(line);
            order_.clear();
        }
    }
    for (const qsizetype index : shown) {
        QWidget*& line = live[idAt(index)];
        if (!line && !spares_.empty()) {
            line = spares_.back();
            spares_.pop_back();
            bindRow(line, index);
        } else if (!line) {
            line = makeRow(index);
        }
        line->setGeometry(0, tops[index], width(), heightAt(index, width()));
        placedRow(line, index);
        if (line->isHidden())
            line->show();
        order.push_back(line);
    }
    if (order != order_) {
        for (QWidget* line : order)
            line->raise();  // Children in the order of the rows are the tab order.
        order_ = order;
    }
    live_ = std::move(live);
}

}  // namespace kivo::ui
