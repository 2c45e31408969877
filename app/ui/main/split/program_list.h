#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/windowed_column.h"
#include "app/ui/main/split/split_draft.h"

namespace kivo::ui {

class ProgramRowView;

/// One of the page's lists of programs, as the draft holds it: each row the program's icon and name, in the list of
/// programs with servers its server choice too, and a button that takes it off the list.
class ProgramListView : public WindowedColumn {
public:
    enum class List { chosen, withServers };

    ProgramListView(AppController& controller, SplitDraft& draft, List list);

    /// After the draft's list has been replaced.
    void reload();
    /// After programs have been added at the end of the draft's list.
    void showNew();

    QSize sizeHint() const override;

private:
    qsizetype rowCount() const override { return ids_.size(); }
    Id idAt(qsizetype index) const override { return ids_[index]; }
    qsizetype indexOf(Id id) const override;
    int heightAt(qsizetype index, int width) const override;
    QWidget* makeRow(qsizetype index) override;
    void bindRow(QWidget* row, qsizetype index) override;

    QString programAt(qsizetype index) const;
    void remove(Id id);

    AppController& controller_;
    SplitDraft& draft_;
    List list_;
    std::vector<Id> ids_;  ///< One for each program of the draft's list, in its order.
    Id nextId_ = 1;
    ProgramRowView* measure_;
    mutable std::pair<int, int> height_{-1, 0};  ///< At a width.
};

}  // namespace kivo::ui
