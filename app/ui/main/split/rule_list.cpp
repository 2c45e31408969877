#include "app/ui/main/split/rule_list.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/split/rule_controls.h"

#include <QMouseEvent>

namespace kivo::ui {
namespace {

class DragHandle : public IconButton {
public:
    DragHandle() : IconButton(Icon::dragIndicator, "Перетащите, чтобы изменить порядок"_tr, [] {})
    {
        sized(28, 20)->tint(color::kMuted)->setCursor(Qt::OpenHandCursor);
    }

    std::function<void(QPoint)> onDrag;  ///< With a global position.
    std::function<void(int)> onStep;

private:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton)
            onDrag(event->globalPosition().toPoint());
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
    RuleRowView(const AppController& controller, const UserRule& rule, Action onEdited)
        : Box(6), controls(controller, rule, [this, onEdited] {
              refresh();
              onEdited();
          })
    {
        constexpr int kIndent = 34;
        auto* what = row(6, {handle, controls.kind, expanded(controls.value->compact())});
        auto* where = row(2, {expanded(controls.action), remove->compact()->tint(color::kMuted)});
        auto* lines = add(column(6, {what, where}));
        serverLine_ = add(row(8, {label("Сервер:"_tr, type::kCaption), controls.server})->pad(kIndent + 4, 0, 0, 0));
        pad(6, 8)->on(surface::kPanel);

        onResize(this, [=](QSize size) {
            const bool wide = size.width() >= 660;
            expanded(what, wide ? 6 : 0);
            expanded(where, wide ? 5 : 0)->pad(wide ? 0 : kIndent, 0, 0, 0);
            lines->setFlex(wide ? Flex{Flex::Direction::row, 6, Align::center} : Flex{.spacing = 6});
        });
        refresh();
    }

    RuleControls controls;
    DragHandle* const handle = new DragHandle;
    IconButton* const remove = iconButton(Icon::close, "Удалить правило"_tr, {});

private:
    void refresh() { setShown(serverLine_, controls.rule().action == RuleAction::proxy); }

    QWidget* serverLine_;
};

RuleListView::RuleListView(const AppController& controller, Action onEdited)
    : Box(6), controller_(controller), onEdited_(std::move(onEdited))
{}

QList<UserRule> RuleListView::rules() const
{
    QList<UserRule> rules;
    for (const RuleRowView* line : rows_)
        rules.append(line->controls.rule());
    return rules;
}

void RuleListView::setRules(const QList<UserRule>& rules)
{
    clear();
    rows_.clear();
    for (const auto& rule : rules)
        addRow(rule);
    renumber();
}

void RuleListView::append(const UserRule& rule)
{
    for (RuleRowView* line : QList(rows_)) {
        if (line->controls.rule().value.trimmed().isEmpty())
            removeRow(line);
    }
    addRow(rule);
    renumber();
    onEdited_();
}

void RuleListView::addRow(const UserRule& rule)
{
    auto* line = add(new RuleRowView(controller_, rule, onEdited_));
    rows_.append(line);
    line->remove->setAction([this, line] { removeRow(line); });
    line->handle->onDrag = [this, line](QPoint position) { dragRow(line, position); };
    line->handle->onStep = [this, line](int step) { moveRow(line, rows_.indexOf(line) + step); };
}

void RuleListView::removeRow(RuleRowView* line)
{
    rows_.removeOne(line);
    discard(line);
    renumber();
    onEdited_();
}

void RuleListView::moveRow(RuleRowView* line, qsizetype to)
{
    if (to < 0 || to >= rows_.size() || rows_[to] == line)
        return;
    rows_.move(rows_.indexOf(line), to);
    layout()->removeWidget(line);
    insert(int(to), line);
    layout()->activate();
    renumber();
    if (ScrollArea* area = ScrollArea::around(this))
        area->reveal(line, 160ms);
}

/// The row goes after every other row whose middle lies above the pointer.
void RuleListView::dragRow(RuleRowView* line, QPoint position)
{
    const int y = mapFromGlobal(position).y();
    moveRow(line, std::ranges::count_if(rows_, [&](const RuleRowView* other) {
                return other != line && other->geometry().center().y() < y;
            }));
}

void RuleListView::renumber()
{
    for (int index = 0; RuleRowView * line : std::as_const(rows_)) {
        const QString number = QString::number(index++);
        line->handle->setObjectName("rule handle " + number);
        line->controls.value->setObjectName("rule value " + number);
        line->controls.server->setObjectName("rule server " + number);
    }
}

}  // namespace kivo::ui
