/*
 * Builds the page that stands on the card while a sign-in is confirmed elsewhere, in one layout
 * for Telegram and Google. A refresh fills the texts and the QR code from the flow's wait, and
 * cancelling goes back through the flow.
 */
#include "app/ui/account/sign_in/wait_view.h"

#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

struct Wording {
    Text lead;
    Text waiting;
    Text openAgain;
};

Wording wordingOf(const SignInFlow::Wait& wait)
{
    if (wait.telegram) {
        return {"Откроется Telegram. Нажмите там «Запустить» — приложение войдёт само."_tr,
                "Ждём подтверждения в Telegram…"_tr, "Открыть Telegram ещё раз"_tr};
    }
    return {"В браузере откроется вход через Google. Закончите его там — приложение войдёт само."_tr,
            "Ждём входа через Google…"_tr, "Открыть страницу ещё раз"_tr};
}

}  // namespace

QWidget* waitView(SignInFlow& flow, Desktop& desktop)
{
    auto* lead = label({}, type::kBody.muted())->centered();
    auto* waiting = label({}, type::kBody.semibold())->centered();
    auto* qr = named(new QrView({}, 164), "sign in qr");
    auto* phoneHint =
        label("Нет Telegram на этом компьютере? Наведите камеру телефона на код и нажмите «Запустить» в боте."_tr,
              type::kCaption);
    auto* byPhone = column(8, {aligned(qr, Align::center), phoneHint->centered()})->pad(0, 16, 0, 0);
    // Looks up the wait at the click instead of keeping its link, so it opens the current one, or
    // nothing once the wait is over.
    auto* openAgain = textButton({}, [&flow, &desktop] {
        if (flow.wait())
            desktop.openLinkText(flow.wait()->link);
    });
    auto* cancel = textButton("Отмена"_tr, [&flow] { flow.leaveSignInWait(); });
    auto* view = column(0, {lead, gap(24), aligned(new Spinner, Align::center), gap(16), waiting, byPhone, gap(8),
                            named(openAgain, "wait open"), named(cancel, "wait cancel")});

    keepFresh(view, [=, &flow] {
        const auto& wait = flow.wait();
        // Without a wait the old texts stay; the card shows another page then.
        if (!wait)
            return;
        const Wording wording = wordingOf(*wait);
        lead->setText(wording.lead);
        waiting->setText(wording.waiting);
        openAgain->setLabel(wording.openAgain);
        // Only Telegram can be confirmed by scanning. For Google the code is emptied and its whole
        // block hidden.
        qr->setText(wait->telegram ? wait->link : QString());
        setShown(byPhone, wait->telegram);
    }).onChanged(flow);
    return view;
}

}  // namespace kivo::ui
