#pragma once

#include "app/controller/app_controller.h"

#include <QSet>

namespace kivo::ui {

/// Acts on "kivo:" links, with dialogs over whatever the window shows. A link never replaces a subscription or lets a
/// TV in without the user's yes, and nothing of it is logged.
class LinkDispatcher : public QObject {
public:
    explicit LinkDispatcher(AppController& controller);

    /// Until the settings are loaded, the last link is held. One that is still being dealt with, or that came just
    /// before, is ignored.
    void openLink(const QString& link);

private:
    void replayPendingLink();
    Task<> handleLink(QString link);
    Task<> dispatch(QString link);
    Task<> pairTv(QString code);
    Task<> acceptInvite(QString code);
    Task<bool> needsRedeeming(std::optional<QString> fingerprint);
    Task<> addSubscription(QString url);
    Task<bool> confirmReplacement();
    Task<> reportFailure();

    AppController& controller_;
    std::optional<QString> pendingLink_;
    Timer replay_;
    QString lastLink_;
    Stopwatch sinceLastLink_;
    QSet<QString> linksInProgress_;
};

}  // namespace kivo::ui
