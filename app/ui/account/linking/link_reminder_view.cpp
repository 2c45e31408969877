/*
 * Keeps a reminder banner in step with the settings and starts the linking that it suggests. The
 * same function picks the kind for the banner and, at the click, for the action, so the two follow
 * one rule.
 */
#include "app/ui/account/linking/link_reminder_view.h"

#include "app/account/link_reminder.h"
#include "app/ui/account/linking/email_link_dialog.h"
#include "app/ui/account/linking/telegram_link_dialog.h"
#include "app/ui/kit/refresher.h"
#include "app/ui/shared/link_reminder_banner.h"

namespace kivo::ui {

LinkReminderView::LinkReminderView(AppController& controller) : controller_(controller)
{
    Settings& settings = controller.settings;
    auto* banner =
        add(new LinkReminderBanner([this] { spawn(link()); }, [&settings] { snoozeLinkReminder(settings); }));
    keepFresh(this, [this, banner, &settings] {
        using enum LinkReminderBanner::Kind;
        const auto kind = linkReminderKind(settings);
        // E-mail has two banners: a pending address asks for confirmation, and no pending address
        // asks for a new one. With no kind the banner keeps its last one and the whole view is
        // hidden.
        if (kind)
            banner->setKind(kind == LinkKind::telegram       ? telegram
                            : settings.account->pendingEmail ? emailPending
                                                             : email);
        setShown(this, kind.has_value());
    }).onChanged(controller.state);
}

Task<> LinkReminderView::link()
{
    const bool email = linkReminderKind(controller_.settings) == LinkKind::email;
    if (!controller_.cabinetCalls.hasAccount()) {
        // Without an account for cabinet calls the linking happens on a web page, so the watch is
        // started before the page opens, to notice the change made there.
        controller_.accountWatch.watchAccountChanges();
        controller_.desktop.openLinkText(cabinetPage(email ? "profile" : "profile/accounts"));
    } else if (email) {
        showEmailLinkDialog(controller_);
    } else if (!std::exchange(linking_, true)) {
        co_await whileAlive(this, startTelegramLink(controller_));
        linking_ = false;
    }
}

}  // namespace kivo::ui
