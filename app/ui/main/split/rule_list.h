#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/text.h"
#include "app/ui/kit/windowed_column.h"

namespace kivo::ui {

class RuleRowView;

/// The user's rules, each editable in place. A row's handle moves it, by a drag or by the arrow keys.
///
/// Every row of a height class is as high as the others at a width.
class RuleListView : public WindowedColumn {
public:
    /// `onEdited` follows every change but a move.
    RuleListView(const AppController& controller, Action onEdited);

    /// With their values as typed.
    QList<UserRule> rules() const;
    void setRules(const QList<UserRule>& rules);
    /// Blank rows make way for it.
    void append(const UserRule& rule);

    QSize sizeHint() const override;

private:
    struct Entry {
        Id id;
        UserRule rule;
    };

    qsizetype rowCount() const override { return entries_.size(); }
    Id idAt(qsizetype index) const override { return entries_[index].id; }
    qsizetype indexOf(Id id) const override;
    int heightAt(qsizetype index, int width) const override;
    QWidget* makeRow(qsizetype index) override;
    void bindRow(QWidget* row, qsizetype index) override;
    void placedRow(QWidget* row, qsizetype index) override;
    bool keepsRow(Id id) const override { return id == dragged_; }
    void edited(RuleRowView* line);
    void removeRow(Id id);
    void moveRow(Id id, qsizetype to);
    void dragRow(Id id, QPoint position);

    const AppController& controller_;
    Action onEdited_;
    QList<Entry> entries_;
    Id nextId_ = 1;
    Id dragged_ = 0;
    RuleRowView* plain_;    ///< Measures the rows without a server line.
    RuleRowView* proxied_;  ///< And those with one.
    mutable QHash<int, std::pair<int, int>> heights_;
    mutable QHash<Id, qsizetype> places_;  ///< Of the entries, by id; made again when emptied.
};

}  // namespace kivo::ui
