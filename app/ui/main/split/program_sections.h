#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"
#include "app/ui/main/split/program_list.h"
#include "app/ui/main/split/split_draft.h"

namespace kivo::ui {

class Button;
class Radio;

/// The upper part of the split-tunnelling page: the mode, the chosen programs, and the programs with servers of their
/// own. It edits the page's draft.
class ProgramSections : public Box {
public:
    ProgramSections(AppController& controller, SplitDraft& draft);

    /// After the draft has been replaced.
    void reload();

private:
    using List = ProgramListView::List;

    QWidget* makeModeCard();
    QWidget* makeListCard(ProgramListView* rows, List list);
    void showMode();

    Task<> addRunning(List list);
    Task<> addFile(List list);
    void setFileDialogOpen(bool open);
    void addNames(const QStringList& names, List list);
    QStringList namesIn(List list) const;
    std::optional<QString> defaultProgramServer() const;

    AppController& controller_;
    SplitDraft& draft_;
    std::map<AppsMode, Radio*> radios_;
    ProgramListView* chosenRows_;
    ProgramListView* serverRows_;
    QWidget* chosenSection_;
    std::vector<Button*> fileButtons_;
};

}  // namespace kivo::ui
