#include "app/ui/kit/windowed_column.h"

#include "app/ui/kit/decoration.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/scroll_area.h"

#include <QApplication>
#include <QEvent>
#include <QScopedValueRollback>

#include <algorithm>

namespace kivo::ui {
namespace {

/// Rows beyond the view, on each side, in parts of its height: a step of the wheel or the keyboard finds them made.
constexpr double kReach = 0.5;
/// Rows that left the view, kept to show the next ones: making a row may take longer than a frame.
constexpr size_t kSparesKept = 12;
/// A list this short exists whole.
constexpr qsizetype kFewestLiveRows = 40;
/// Until a row of the kind has been measured.
constexpr int kGuessedHeight = 64;

}  // namespace

WindowedColumn::WindowedColumn(int spacing) : WindowedColumn(spacing, Kept{}) {}

WindowedColumn::WindowedColumn(int spacing, Kept kept)
    : spacing_(spacing), sparesKept_(kept.spares ? kSparesKept : 0), endsKept_(kept.ends)
{
    onPlacementChanged(this, this, [this] { place(); });
}

QSize WindowedColumn::sizeHint() const
{
    int width = 0;
    for (const auto& [id, row] : live_)
        width = std::max(width, preferredWidth(row));
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

int WindowedColumn::heightForWidth(int width) const
{
    int end = 0;
    if (width == topsWidth_) {
        end = tops_.back();
    } else if (width == otherWidth_) {
        end = otherEnd_;  // A layout asks again for each of its passes.
    } else {
        for (qsizetype index = 0; index < rowCount(); ++index)
            end += heightAt(index, width) + spacing_;
        otherWidth_ = width;
        otherEnd_ = end;
    }
    return std::max(0, end - spacing_);
}

int WindowedColumn::heightAt(qsizetype index, int width) const
{
    const Id id = idAt(index);
    if (const QWidget* row = liveRow(id))
        return heightFor(row, width);
    const auto known = heights_.find(id);
    return known != heights_.end() ? known->second : typical_.value(kindOf(index), kGuessedHeight);
}

const std::vector<int>& WindowedColumn::tops() const
{
    if (topsWidth_ != width()) {
        tops_.assign(1, 0);
        for (qsizetype index = 0; index < rowCount(); ++index)
            tops_.push_back(tops_.back() + heightAt(index, width()) + spacing_);
        topsWidth_ = width();
    }
    return tops_;
}

QWidget* WindowedColumn::liveRow(Id id) const
{
    const auto found = live_.find(id);
    return found == live_.end() ? nullptr : found->second;
}

void WindowedColumn::changed()
{
    dropGoneRows();
    topsWidth_ = otherWidth_ = -1;
    updateGeometry();
    place();
}

void WindowedColumn::showAgain()
{
    for (const auto& [id, row] : live_) {
        if (const qsizetype index = indexOf(id); index >= 0)
            bindRow(row, index);
    }
    changed();
}

bool WindowedColumn::event(QEvent* event)
{
    // A row has changed its height, as one does while it unfolds. Rows that scrolling shows and hides ask too, in
    // every frame, and then nothing moves.
    if (event->type() == QEvent::LayoutRequest && !placing_ && heightsChanged()) {
        topsWidth_ = otherWidth_ = -1;
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

bool WindowedColumn::heightsChanged() const
{
    if (topsWidth_ != width())
        return true;
    return std::ranges::any_of(live_, [this](const auto& line) {
        const qsizetype index = indexOf(line.first);
        return index < 0 || size_t(index) + 1 >= tops_.size() ||
               tops_[index + 1] - tops_[index] - spacing_ != heightAt(index, width());
    });
}

void WindowedColumn::dropGoneRows()
{
    std::erase_if(heights_, [this](const auto& height) { return indexOf(height.first) < 0; });
    std::erase_if(live_, [this](const auto& line) {
        if (indexOf(line.first) >= 0)
            return false;
        discard(line.second);
        order_.clear();  // Its address may come back.
        return true;
    });
}

void WindowedColumn::place()
{
    // Making a row may lay the page out at once, which may resize the list and come back here.
    placementDue_ = true;
    if (placing_ || !isVisible())
        return;
    const QScopedValueRollback busy(placing_, true);
    while (std::exchange(placementDue_, false))
        fillLiveRows();
}

void WindowedColumn::fillLiveRows()
{
    const int width = this->width();
    if (std::exchange(heightsWidth_, width) != width) {
        heights_.clear();
        typical_.clear();
    }
    const ScrollArea* area = ScrollArea::around(this);
    const QWidget* viewport = area ? static_cast<const QWidget*>(area) : window();
    const QRect view(mapFrom(viewport, QPoint()), viewport->size());
    const int reach = int(view.height() * kReach);
    const auto& tops = this->tops();
    const qsizetype count = rowCount();
    // A row runs from its top to the next one's.
    auto first = std::ranges::upper_bound(tops, view.top() - reach) - tops.begin() - 1;
    auto end = std::min(count, qsizetype(std::ranges::lower_bound(tops, view.bottom() + reach) - tops.begin()));
    if (count <= kFewestLiveRows)
        first = 0, end = count;

    std::vector<qsizetype> shown;
    for (auto index = std::max<qsizetype>(0, first); index < end; ++index)
        shown.push_back(index);
    const QWidget* focus = QApplication::focusWidget();
    const auto kept = [&](Id id, const QWidget* line) {
        return keepsRow(id) || (focus && line && line->isAncestorOf(focus));
    };
    for (const auto& [id, line] : live_) {
        const qsizetype index = indexOf(id);
        if (index >= 0 && kept(id, line))
            shown.push_back(index);
    }
    if (count > 0 && endsKept_)
        shown.insert(shown.end(), {0, count - 1});  // Where the keyboard comes in.
    std::ranges::sort(shown);
    const auto [repeated, last] = std::ranges::unique(shown);
    shown.erase(repeated, last);

    std::map<Id, QWidget*> live;
    std::vector<QWidget*> order;
    for (const qsizetype index : shown) {
        if (auto found = live_.extract(idAt(index)))
            live.insert(std::move(found));
    }
    for (const auto& [id, line] : std::exchange(live_, {})) {
        if (spares_.size() < sparesKept_) {
            spares_.push_back(line);
            line->hide();
        } else {
            discard(line);
            order_.clear();
        }
    }
    live_ = std::move(live);
    for (const qsizetype index : shown) {
        const Id id = idAt(index);
        QWidget*& line = live_[id];
        if (!line && !spares_.empty()) {
            line = spares_.back();
            spares_.pop_back();
            bindRow(line, index);
        } else if (!line) {
            line = makeRow(index);
            if (line->parentWidget() != this)
                line->setParent(this);
        }
        const int height = heightAt(index, width);
        line->setGeometry(0, tops[index], width, height);
        placedRow(line, index);
        if (line->isHidden())
            line->show();
        order.push_back(line);
        heights_[id] = height;
        if (!kept(id, line))
            typical_.insert(kindOf(index), height);
    }
    if (order != order_) {
        for (QWidget* line : order)
            line->raise();  // Children in the order of the rows are the tab order.
        order_ = order;
    }
}

void KeyedColumn::KeyIds::assign(const QStringList& keys)
{
    if (keys.isSharedWith(keys_))
        return;  // The same list again, as a notification of another change gives it.
    // Those that come twice are found by the ids themselves, so that a long list is looked up once.
    QStringList listed = keys;
    bool repeated = false;
    QHash<QString, Id> ids;
    QHash<Id, qsizetype> places;
    std::vector<Id> order;
    ids.reserve(keys.size());
    places.reserve(keys.size());
    order.reserve(size_t(keys.size()));
    for (qsizetype index = 0; index < keys.size(); ++index) {
        const QString& key = keys[index];
        if (ids.contains(key)) {
            if (!std::exchange(repeated, true))
                listed = keys.first(index);
            continue;
        }
        if (repeated)
            listed.append(key);
        const Id id = ids_.value(key, 0);
        const Id kept = id ? id : next_++;
        ids.insert(key, kept);
        places.insert(kept, qsizetype(order.size()));
        order.push_back(kept);
    }
    keys_ = std::move(listed);
    order_ = std::move(order);
    ids_ = std::move(ids);
    places_ = std::move(places);
}

void KeyedColumn::setKeys(const QStringList& keys)
{
    keys_.assign(keys);
}

}  // namespace kivo::ui
