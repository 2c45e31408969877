#pragma once

#include "app/servers/subscription.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

class FoldedText;

/// An announcement without its blank lines and, once the renewal banner says so, without those about the nearing end.
QString announcementText(const QString& announcement, std::optional<Time> expiry);

/// The card of the subscription's announcement. It is hidden while there is nothing to tell.
class NoticeList : public Box {
public:
    NoticeList(const AppState& state, Subscription& subscription);

private:
    FoldedText* text_;
};

}  // namespace kivo::ui
