#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/choices.h"
#include "app/ui/kit/text_field.h"

namespace kivo::ui {

class ServerChoiceButton;

/// The controls that edit one rule, for a row of the list and for the dialog of a new rule. The owner lays them out
/// and keeps this object as long as they live.
class RuleControls {
public:
    /// `onChanged` follows every edit.
    RuleControls(const AppController& controller, UserRule rule, Action onChanged, TextField::Options field = {});
    RuleControls(const RuleControls&) = delete;

    /// With its value as typed.
    const UserRule& rule() const { return rule_; }
    /// Shows another rule, without a word to the owner.
    void setRule(UserRule rule);

    SegmentedChoice<bool>* kind;
    TextField* value;
    SegmentedChoice<RuleAction>* action;
    ServerChoiceButton* server;

private:
    void changed();
    void refresh();

    UserRule rule_;
    Action onChanged_;
};

/// Asks for a new rule. Its value is not blank, and not checked.
Task<std::optional<UserRule>> askForNewRule(const AppController& controller);

}  // namespace kivo::ui
