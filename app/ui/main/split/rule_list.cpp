/*
 * Shows the rules as an editable column whose row widgets are reused for other rules while
 * scrolling. The data lies in `entries_`, where an entry keeps its id when it moves; a row knows
 * that id, and indexOf() finds its place. Row callbacks lead to RuleListView, which changes
 * `entries_` first and then calls changed() if the order, the count or a height differs. Code that
 * adds, removes or moves entries must empty `places_` before that call. Heights come from two
 * hidden rows, one for each height class.
 */
#include "app/ui/main/split/rule_list.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/split/rule_controls.h"
#include "app/ui/main/split/server_choice_button.h"

#include <QMouseEvent>

#include <algorithm>
#include <bit>

namespace kivo::ui {
namespace {

constexpr int kSpacing = 6;
constexpr qsizetype kWidthsKept = 64;

class DragHandle : public IconButton {
public:
    DragHandle() : IconButton(Icon::dragIndicator, "Перетащите, чтобы изменить порядок"_tr, [] {})
    {
        sized(28, 20)->tint(color::kMuted)->setCursor(Qt::OpenHandCursor);
    }

    // All three callbacks have to be set before the handle gets events, as calling an empty
    // std::function throws. makeRow() does so; the hidden measuring rows go without.
    std::function<void(QPoint)> onDrag;  ///< With a global position.
    Action onDrop;
    std::function<void(int)> onStep;

private:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton)
            onDrag(event->globalPosition().toPoint());
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        IconButton::mouseReleaseEvent(event);
        // On a release, buttons() holds those still pressed, so letting go of the right button in
        // the middle of a drag does not end it.
        if (!(event->buttons() & Qt::LeftButton))
            onDrop();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
            onStep(event->key() == Qt::Key_Up ? -1 : 1);
        else
            event->ignore();
    }
};

}  // namespace

/// One line where there is room for it, else two; and a further one for the server of a rule through the VPN.
class RuleRowView : public Box {
public:
    RuleRowView(const AppController& controller, const UserRule& rule, std::function<void(RuleRowView*)> onEdited)
        : Box(6), controls(controller, rule, [this, onEdited] {
              refresh();
              onEdited(this);
          })
    {
        what_ = row(6, {handle, controls.kind, expanded(controls.value->compact())});
        where_ = row(2, {expanded(controls.action), remove->compact()->tint(color::kMuted)});
        lines_ = add(column(6, {what_, where_}));
        serverLine_ = add(row(8, {label("Сервер:"_tr, type::kCaption), controls.server})->pad(kIndent + 4, 0, 0, 0));
        pad(6, 8)->on(surface::kPanel);
        onResize(this, [this](QSize size) { fit(size.width()); });
        refresh();
    }

    /// Lays the row out for a width.
    void fit(int width)
    {
        // From 660 up the two halves share one line in the ratio 6 to 5; at 659 they are stacked
        // and the second is indented.
        const bool wide = width >= 660;
        expanded(what_, wide ? 6 : 0);
        expanded(where_, wide ? 5 : 0)->pad(wide ? 0 : kIndent, 0, 0, 0);
        lines_->setFlex(wide ? Flex{Flex::Direction::row, 6, Align::center} : Flex{.spacing = 6});
    }

    /// Shows another rule, as a row that scrolls into view takes the place of one that left.
    void bind(quint64 entry, const UserRule& rule)
    {
        this->entry = entry;
        controls.setRule(rule);
        // setRule() does not call the edit callback, so the server line has to be brought up to
        // date here.
        refresh();
    }

    quint64 entry = 0;  ///< Whose rule it shows.
    RuleControls controls;
    DragHandle* const handle = new DragHandle;
    IconButton* const remove = iconButton(Icon::close, "Удалить правило"_tr, {});

private:
    // The handle's width of 28 plus the spacing of 6 after it, so the second line starts under the
    // kind control.
    static constexpr int kIndent = 34;

    void refresh() { setShown(serverLine_, controls.rule().action == RuleAction::proxy); }

    Box* what_;
    Box* where_;
    Box* lines_;
    QWidget* serverLine_;
};

RuleListView::RuleListView(const AppController& controller, Action onEdited)
    : WindowedColumn(kSpacing),
      controller_(controller),
      onEdited_(std::move(onEdited)),
      plain_(new RuleRowView(controller, {.action = RuleAction::direct}, [](RuleRowView*) {})),
      proxied_(new RuleRowView(controller, {.action = RuleAction::proxy}, [](RuleRowView*) {}))
{
    // Given a parent so that Qt deletes them with the list, and hidden because they only serve to
    // measure.
    for (RuleRowView* measure : {plain_, proxied_}) {
        measure->setParent(this);
        measure->hide();
    }
}

QList<UserRule> RuleListView::rules() const
{
    QList<UserRule> rules;
    rules.reserve(entries_.size());
    for (const Entry& entry : entries_)
        rules.append(entry.rule);
    return rules;
}

void RuleListView::setRules(const QList<UserRule>& rules)
{
    places_.clear();
    entries_.clear();
    // Rules get new ids here even if they were in the list before. `onEdited_` is not called.
    for (const UserRule& rule : rules)
        entries_.append({nextId_++, rule});
    changed();
}

void RuleListView::append(const UserRule& rule)
{
    entries_.removeIf([](const Entry& entry) { return entry.rule.value.trimmed().isEmpty(); });
    entries_.append({nextId_++, rule});
    // Dropping one blank row and adding the new one leaves the count as it was, so indexOf() could
    // not tell that its map is out of date.
    places_.clear();
    changed();
    onEdited_();
}

QSize RuleListView::sizeHint() const
{
    return {preferredWidth(proxied_), heightForWidth(width())};
}

qsizetype RuleListView::indexOf(Id id) const
{
    // Asked for every row that was ever placed, after each change: a search of the list would grow with its square.
    if (places_.size() != entries_.size()) {
        places_.clear();
        places_.reserve(entries_.size());
        for (qsizetype index = 0; index < entries_.size(); ++index)
            places_.insert(entries_[index].id, index);
    }
    return places_.value(id, -1);
}

int RuleListView::heightAt(qsizetype index, int width) const
{
    auto known = heights_.constFind(width);
    if (known == heights_.cend()) {
        if (heights_.size() >= kWidthsKept)  // A window resized by hand passes through hundreds.
            heights_.clear();
        const auto measured = [width](RuleRowView* line) {
            line->fit(width);
            return heightFor(line, width);
        };
        known = heights_.insert(width, {measured(plain_), measured(proxied_)});
    }
    return entries_[index].rule.action == RuleAction::proxy ? known->second : known->first;
}

void RuleListView::bindRow(QWidget* row, qsizetype index)
{
    const Entry& entry = entries_[index];
    static_cast<RuleRowView*>(row)->bind(entry.id, entry.rule);
}

void RuleListView::placedRow(QWidget* row, qsizetype index)
{
    auto* line = static_cast<RuleRowView*>(row);
    // The names follow the row's present index. All three change together, so the handle's name
    // speaks for the others.
    if (const QString number = QString::number(index); line->handle->objectName() != "rule handle " + number) {
        line->handle->setObjectName("rule handle " + number);
        line->controls.value->setObjectName("rule value " + number);
        line->controls.server->setObjectName("rule server " + number);
    }
}

QWidget* RuleListView::makeRow(qsizetype index)
{
    const Entry& entry = entries_[index];
    auto* line = new RuleRowView(controller_, entry.rule, [this](RuleRowView* edited) { this->edited(edited); });
    line->entry = entry.id;
    line->setParent(this);
    // The callbacks read line->entry when they run, since bind() may have given the row another
    // rule by then.
    line->remove->setAction([this, line] { removeRow(line->entry); });
    line->handle->onDrag = [this, line](QPoint position) { dragRow(line->entry, position); };
    line->handle->onDrop = [this] { dragged_ = 0; };
    line->handle->onStep = [this, line](int step) { moveRow(line->entry, indexOf(line->entry) + step); };
    return line;
}

void RuleListView::edited(RuleRowView* line)
{
    UserRule& rule = entries_[indexOf(line->entry)].rule;
    // Compared before the entry is overwritten. Direct to block keeps the height; direct to proxy
    // adds the server line and needs a new layout.
    const bool resized = (rule.action == RuleAction::proxy) != (line->controls.rule().action == RuleAction::proxy);
    rule = line->controls.rule();
    if (resized)
        changed();
    onEdited_();
}

void RuleListView::removeRow(Id id)
{
    entries_.removeAt(indexOf(id));
    places_.clear();
    changed();
    onEdited_();
}

void RuleListView::moveRow(Id id, qsizetype to)
{
    const qsizetype from = indexOf(id);
    // Also catches the arrow keys at the ends: a step up from the first row asks for -1.
    if (to < 0 || to >= entries_.size() || to == from)
        return;
    entries_.move(from, to);
    places_.clear();
    changed();
    if (ScrollArea* area = ScrollArea::around(this); area && liveRow(id))
        area->reveal(liveRow(id), 160ms);
}

/// The row goes after every other row whose middle lies above the pointer.
void RuleListView::dragRow(Id id, QPoint position)
{
    // Makes keepsRow() answer true for this row until the drop puts back 0, which no entry has, as
    // ids start at 1.
    dragged_ = id;
    const int y = mapFromGlobal(position).y();
    const auto& tops = this->tops();
    const auto middleAbove = [&](qsizetype index) { return (tops[index] + tops[index + 1] - kSpacing) / 2 < y; };
    // The middles go down with the index, so those above come first.
    qsizetype above = 0;
    // Counts the rows whose middle is above the pointer, in halving steps. Three rows 40 high have
    // their middles at 20, 66 and 112; with y = 70 the step of 2 is taken and the step of 1 is
    // not, so `above` is 2.
    for (qsizetype step = std::bit_floor(size_t(entries_.size())); step > 0; step /= 2) {
        if (above + step <= entries_.size() && middleAbove(above + step - 1))
            above += step;
    }
    // The moved row must not count itself. If it is row 0 of that example, its own middle is among
    // the two, and it goes to index 1.
    moveRow(id, above - (middleAbove(indexOf(id)) ? 1 : 0));
}

}  // namespace kivo::ui
