/*
 * Edits a UserRule through four widgets that share one copy of it, and wraps them in the dialog
 * for a new rule. A widget's callback writes its field into `rule_` and calls changed(), which
 * brings the controls into line and then tells the owner. The dialog is such an owner: it answers
 * every edit with its own refresh() and hands the rule back through finish().
 */
#include "app/ui/main/split/rule_controls.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/split/server_choice_button.h"

namespace kivo::ui {
namespace {

class RuleEditorDialog : public DialogSheet {
public:
    explicit RuleEditorDialog(const AppController& controller)
        : DialogSheet("Новое правило"_tr),
          controls_(controller, {}, [this] { refresh(); }, {.autofocus = true, .onSubmit = [this] { handBack(); }}),
          help_(label({}, type::kCaption)),
          server_(section("Сервер"_tr, aligned(named(controls_.server, "new rule server"), Align::start))),
          add_(named(filledButton("Добавить"_tr, [this] { handBack(); }), "new rule add"))
    {
        auto* what = column(8, {controls_.kind, named(controls_.value, "new rule value"), padded({4, 0, 4, 0}, help_)});
        setContent(column(20, {section("Сайт или адрес"_tr, what), section("Куда"_tr, controls_.action), server_}));
        setButtons({add_});
        refresh();
    }

private:
    bool blank() const { return controls_.rule().value.trimmed().isEmpty(); }

    void refresh()
    {
        help_->setText(controls_.rule().ip ? "Адрес, подсеть или список из геофайла."_tr
                                           : "Домен действует вместе с поддоменами: example.com — это и "
                                             "www.example.com. Можно указать список из геофайла."_tr);
        // Hiding the section does not clear the server: one picked before the switch to another
        // action stays in the rule.
        setShown(server_, controls_.rule().action == RuleAction::proxy);
        add_->setEnabled(!blank());
    }

    void handBack()
    {
        // Enter gets here even while the button is disabled, so the text is checked again.
        if (!blank())
            finish(controls_.rule());
    }

    // Declared before `server_`, whose initializer uses controls_.server.
    RuleControls controls_;
    Label* help_;
    QWidget* server_;
    Button* add_;
};

}  // namespace

RuleControls::RuleControls(const AppController& controller, UserRule rule, Action onChanged, TextField::Options field)
    : rule_(std::move(rule)), onChanged_(std::move(onChanged))
{
    // Turns a pointer to a member of UserRule into a callback that stores a value there. The
    // callbacks hold `this`, so the object must stay where it is.
    const auto setter = [this](auto member) {
        return [this, member](auto chosen) {
            rule_.*member = chosen;
            changed();
        };
    };
    const auto setServer = [this](const QString& key) {
        // An empty key and a rule without a server stand for each other; value_or(QString()) goes
        // the other way.
        rule_.server = key.isEmpty() ? std::nullopt : std::optional(key);
        changed();
    };

    kind = new SegmentedChoice<bool>({{false, "Домен"_tr}, {true, "IP"}}, rule_.ip, setter(&UserRule::ip));
    // Replaces any onEdited the caller has put in; its other options, such as the dialog's
    // onSubmit, pass through.
    field.onEdited = setter(&UserRule::value);
    value = new TextField(field);
    value->setText(rule_.value);
    action = new SegmentedChoice<RuleAction>({{RuleAction::proxy, "Через VPN"_tr},
                                              {RuleAction::direct, "Напрямую"_tr},
                                              {RuleAction::block, "Блокировать"_tr}},
                                             rule_.action, setter(&UserRule::action));
    server = new ServerChoiceButton(controller.servers, controller.state, ServerChoiceButton::Default::mainServer,
                                    rule_.server.value_or(QString()), setServer);
    refresh();
}

void RuleControls::setRule(UserRule rule)
{
    rule_ = std::move(rule);
    // refresh() also runs after each keystroke and leaves the text and the server alone, so both
    // are set here.
    value->setText(rule_.value);
    server->setValue(rule_.server.value_or(QString()));
    refresh();
}

void RuleControls::changed()
{
    refresh();
    onChanged_();
}

void RuleControls::refresh()
{
    kind->setValue(rule_.ip);
    action->setValue(rule_.action);
    value->setHint(rule_.ip ? "203.0.113.0/24 или geoip:direct"_tr : "example.com или geosite:youtube"_tr);
}

Task<std::optional<UserRule>> askForNewRule(const AppController& controller)
{
    return showDialog<UserRule>(new RuleEditorDialog(controller));
}

}  // namespace kivo::ui
