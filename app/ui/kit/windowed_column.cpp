#include "app/ui/kit/windowed_column.h"

#include "app/ui/kit/decoration.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/scroll_area.h"

#include <QApplication>
#include <QEvent>
#include <QScopedValueRollback>

namespace kivo::ui {
namespace {

constexpr qsizetype kFewestLiveRows = 40;
/// Until a row of the kind has been measured.
constexpr int kGuessedHeight = 64;

}  // namespace

WindowedColumn::WindowedColumn(int spacing) : spacing_(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    onPlacementChanged(this, this, [this] { place(); });
}

void WindowedColumn::setKeys(const QStringList& keys)
{
    if (keys == keys_) {
        for (auto row = rows_.cbegin(); row != rows_.cend(); ++row)
            showRow(row.key(), *row);
        return;
    }
    keys_ = keys;
    keys_.removeDuplicates();
    kinds_.clear();
    kinds_.reserve(keys_.size());
    for (const QString& key : std::as_const(keys_))
        kinds_.push_back(kindOf(key));
    const QSet<QString> listed(keys_.cbegin(), keys_.cend());
    for (auto row = rows_.begin(); row != rows_.end();) {
        if (listed.contains(row.key())) {
            showRow(row.key(), *row);
            ++row;
        } else {
            discard(*row);
            row = rows_.erase(row);
        }
    }
    place();
    updateGeometry();
}

void WindowedColumn::place()
{
    if (placing_)
        return;
    const QScopedValueRollback guard(placing_, true);
    const int width = this->width();
    if (std::exchange(measuredWidth_, width) != width) {
        heights_.clear();
        typical_.clear();
    }
    const ScrollArea* area = ScrollArea::around(this);
    const QWidget* viewport = area ? area : window();
    const QRect view(mapFrom(viewport, QPoint()), viewport->size());
    // A screen's worth above and below, so that a scroll finds its rows made.
    const int top = view.top() - view.height();
    const int bottom = view.bottom() + view.height();

    QHash<QString, QWidget*> live;
    int y = 0;
    for (qsizetype index = 0; index < keys_.size(); ++index) {
        const QString& key = keys_[index];
        int height = heightOf(index, width);
        if (keys_.size() <= kFewestLiveRows || (y + height > top && y < bottom) || kept(key)) {
            QWidget* row = rows_.contains(key) ? rows_.take(key) : makeRow(key);
            if (row->parentWidget() != this)
                row->setParent(this);
            height = heightFor(row, width);
            row->setGeometry(0, y, width, height);
            setShown(row, true);
            live.insert(key, row);
            heights_.insert(key, height);
            if (!kept(key))
                typical_.insert(kinds_[index], height);
        }
        y += height + spacing_;
    }
    for (QWidget* gone : std::as_const(rows_))
        discard(gone);
    rows_ = std::move(live);
    placedHeight_ = std::max(0, y - spacing_);
    if (placedHeight_ != this->height())
        updateGeometry();
}

bool WindowedColumn::kept(const QString& key) const
{
    if (keepsRow(key))
        return true;
    const QWidget* row = rows_.value(key);
    return row && row->isAncestorOf(QApplication::focusWidget());
}

int WindowedColumn::heightOf(qsizetype index, int width) const
{
    const QString& key = keys_[index];
    if (const QWidget* row = rows_.value(key))
        return heightFor(row, width);
    return heights_.value(key, typical_.value(kinds_[index], kGuessedHeight));
}

QSize WindowedColumn::sizeHint() const
{
    int width = 0;
    for (const QWidget* row : rows_)
        width = std::max(width, preferredWidth(row));
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

int WindowedColumn::heightForWidth(int width) const
{
    // Each row that changes its height has the rows placed again, so the layout of a long list does not add it up
    // again at every turn.
    if (width == measuredWidth_)
        return placedHeight_;
    int height = 0;
    for (qsizetype index = 0; index < keys_.size(); ++index)
        height += heightOf(index, width) + spacing_;
    return std::max(0, height - spacing_);
}

bool WindowedColumn::event(QEvent* event)
{
    // A row has changed its height, as one does while it unfolds.
    if (event->type() == QEvent::LayoutRequest) {
        place();
        updateGeometry();
    }
    return QWidget::event(event);
}

}  // namespace kivo::ui
