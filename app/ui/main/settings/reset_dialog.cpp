/*
 * Asks in a sheet whether to reset and whether to sign out as well, then carries out the answer.
 * The dialog changes nothing itself: it ends with a choice or with none, and the coroutine acts on
 * that.
 */
#include "app/ui/main/settings/reset_dialog.h"

#include "app/controller/settings_transfer.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

/// Finishes with an AccountOnReset.
class ResetSettingsDialog : public SheetFrame {
public:
    ResetSettingsDialog() : SheetFrame("Сброс настроек"_tr, 420), forget_(new CheckBox(false))
    {
        setObjectName("reset dialog");
        auto* texts = column(1, {label("Также выйти из аккаунта"_tr, type::kBody.weighted(500)),
                                 label("Подписку придётся добавить заново"_tr, type::kCaption)});
        option_ = tappable(row(10, {forget_, expanded(texts)})->pad(12, 10), [this] { toggleOption(); });
        named(option_, "reset forget account")->on(surface::kOutlined);

        auto* question =
            column(8, {aligned(icon(Icon::sync, 48, color::kWarning)->onTile(88), Align::center), gap(8),
                       label("Сбросить настройки?"_tr, type::kHeadline)->centered(),
                       label("Настройки будут сброшены к значениям по умолчанию."_tr, type::kBody.muted())->centered(),
                       gap(8), option_});
        // The tick is read at the tap on the button, so the last state of the option counts.
        const auto confirm = [this] { finish(forget_->value() ? AccountOnReset::signOut : AccountOnReset::keep); };
        auto* buttons = column(
            8,
            {withHeight(named(filledButton("Сбросить"_tr, confirm, Icon::sync)->tint(color::kWarning), "reset confirm"),
                        48),
             withHeight(textButton("Отмена"_tr, [this] { finish(); }), 44)});
        // Only the question scrolls, so the buttons stay in reach in a low window.
        setBody(
            column(0, {expanded(scrolling(question->justify(Align::center)->pad(24))), buttons->pad(24, 0, 24, 16)}));
    }

private:
    void toggleOption()
    {
        forget_->setValue(!forget_->value());
        // The border follows the tick, so the two have to change together.
        option_->on({.border = forget_->value() ? alpha(color::kError, 0.7) : color::kOutline});
    }

    CheckBox* forget_;
    Tappable* option_;
};

}  // namespace

// The coroutine keeps only a reference, so the controller must outlive the whole task, including
// the wait for the user.
Task<> confirmAndResetSettings(AppController& controller)
{
    const auto account = co_await showDialog<AccountOnReset>(new ResetSettingsDialog);
    if (!account)
        co_return;
    co_await resetSettings(controller, *account);
    showSnackMessage("Настройки сброшены"_tr);
    // A kept account has its subscription fetched again after the reset. It is spawned, so this
    // task ends without waiting for it.
    if (account == AccountOnReset::keep)
        spawn(controller.servers.subscription.refreshSubscription());
}

}  // namespace kivo::ui
