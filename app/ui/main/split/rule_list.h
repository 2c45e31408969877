#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/text.h"

namespace kivo::ui {

class RuleRowView;

/// The user's rules, each editable in place. A row's handle moves it, by a drag or by the arrow keys.
class RuleListView : public Box {
public:
    /// `onEdited` follows every change but a move.
    RuleListView(const AppController& controller, Action onEdited);

    /// With their values as typed.
    QList<UserRule> rules() const;
    void setRules(const QList<UserRule>& rules);
    /// Blank rows make way for it.
    void append(const UserRule& rule);

private:
    void addRow(const UserRule& rule);
    void removeRow(RuleRowView* line);
    void moveRow(RuleRowView* line, qsizetype to);
    void dragRow(RuleRowView* line, QPoint position);
    void renumber();

    const AppController& controller_;
    Action onEdited_;
    QList<RuleRowView*> rows_;
};

}  // namespace kivo::ui
