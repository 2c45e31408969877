#pragma once

#include "app/ui/kit/layout.h"
#include "app/ui/kit/text.h"

namespace kivo::ui {

Text whyLinkTelegram();
Text whyLinkEmail();

/// A one-line prompt to link Telegram or an e-mail address. Unless motion is reduced, it glints when first shown.
class LinkReminderBanner : public Box {
public:
    enum class Kind { telegram, email, emailPending };

    LinkReminderBanner(Action onLink, Action onSnooze);

    void setKind(Kind kind);

private:
    class Title;

    Title* title_;
};

}  // namespace kivo::ui
