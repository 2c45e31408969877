#pragma once

#include "app/servers/latency.h"
#include "app/servers/subscription_downloader.h"

namespace kivo {

/// How an attempt to take a new link ended.
enum class LinkOutcome {
    applied,
    failed,     ///< The reason is the status message; the old subscription is untouched.
    overtaken,  ///< A newer link or a sign-out came meanwhile. The caller must neither clean up nor try again.
};

struct RefreshOptions {
    bool background = false;  ///< Leaves the status message alone, and pings new servers only.
    bool force = false;       ///< Downloads even when the last download was moments ago.
    bool held = false;        ///< Makes the refresh that `holdRefresh` began to count as running.
};

/// The subscription in use: it takes new links, keeps the list fresh and cached, and holds what the last answer said.
/// A download that fails or is overtaken changes nothing.
class Subscription : public QObject {
    Q_OBJECT

public:
    Subscription(Context context, ServerCatalog& catalog, ServerHealth& health, ServerCheck& check, Latency& latency,
                 SubscriptionDownloader& downloader);

    /// Signs the user out when an invitation has been revoked. It must call `forget`.
    void setSignOut(std::function<Task<>()> signOut) { signOut_ = std::move(signOut); }

    const SubscriptionInfo& subscriptionInfo() const { return info_; }
    /// The announcement, unless the user has dismissed that very text in this run.
    std::optional<QString> pendingAnnouncement() const;
    void dismissAnnounce();
    /// The messages that the answer carried in place of servers.
    const QStringList& subscriptionNotes() const { return notes_; }
    /// The applied answer says that the device limit is reached.
    bool subscriptionDeviceLimit() const { return subscriptionDeviceLimit_; }
    /// The last download was refused because of the device limit.
    bool deviceLimitReached() const { return deviceLimitReached_; }
    bool atDeviceLimit() const { return deviceLimitReached_ || subscriptionDeviceLimit_; }
    bool subscriptionBusy() const { return busy_; }
    /// The end of the last successful download of this run.
    std::optional<Time> lastSubscriptionRefresh() const { return lastRefresh_; }

    /// Once the settings are read: takes the list and the templates from their caches, and from then on looks at the
    /// expiry every hour. The list's cache, which grows with it, is read aside. Does not notify.
    Task<> restore();
    /// None stops the periodic refresh.
    void setSubscriptionRefreshPeriod(std::optional<Duration> period);

    /// Downloads the list of a link or a grant and, when that succeeds, stores both.
    Task<LinkOutcome> setSubscriptionLink(QString link);
    /// Downloads the stored link's list and measures it. Nothing while busy. Never fails.
    Task<> refreshSubscription(RefreshOptions options = {});
    /// For a caller with work to finish before it refreshes: from now on a refresh counts as running, so that nothing
    /// else downloads the list meanwhile. False when a refresh would do nothing. The caller then makes it with `.held`,
    /// or lets go with `releaseHeldRefresh`. A new link or a sign-out overtakes it.
    bool holdRefresh();
    void releaseHeldRefresh();

    /// For a flow that has to obtain its link first: overtakes running downloads, turns busy and clears the status
    /// message. The flow ends with `setSubscriptionLink` or `failNewLink`, or with nothing once it is superseded.
    Generation::Ticket beginNewLink();
    void failNewLink(const QString& reason);

    /// Stores the link that the account now names, which the caller has checked. The running refresh, or else the
    /// next, ends with one more download. Saving is the caller's.
    void replaceStoredLink(const QString& link);

    /// The list behind the stored link, for a caller that decides itself what to take of it. None once a newer link or
    /// a sign-out has come meanwhile: from then on no request is made.
    Task<std::optional<SubscriptionResult>> download(QString link)
    {
        return download(std::move(link), generation_.current());
    }
    /// Takes a download of the stored link that the caller made: applies it, saves, notifies and starts pinging the
    /// servers that are new.
    void applySubscription(SubscriptionResult result);
    /// Signs out, then shows the reason.
    Task<> endRevokedAccess(QString reason);

    /// For the sign-out: forgets the link, the list with its templates and marks, the choice of server and the status
    /// message, and overtakes running downloads. Saving and notifying are the caller's.
    void forget();

signals:
    /// A refresh is about to download: the moment to refresh the account too.
    void downloadStarting();
    /// `setSubscriptionLink` has stored its link.
    void linkStored();
    /// The window has been shown, and no periodic refresh was waiting for that.
    void shownWithoutRefresh();

private:
    Task<std::optional<SubscriptionResult>> download(QString link, Generation::Ticket request);
    Task<> downloadAndMeasure(RefreshOptions options, Generation::Ticket request);
    Task<> reportRefreshFailure(Failure failure, bool background);
    void onRefreshTick();
    void onWindowShown();

    void adopt(SubscriptionResult result);
    /// Moves the servers out of the result.
    void adoptList(SubscriptionResult& result);
    void adoptJson(const SubscriptionResult& result);
    void setBusy(bool busy);

    Context context_;
    ServerCatalog& catalog_;
    ServerHealth& health_;
    ServerCheck& check_;
    Latency& latency_;
    SubscriptionDownloader& downloader_;
    std::function<Task<>()> signOut_;

    SubscriptionInfo info_;
    std::optional<QString> dismissedAnnounce_;
    QStringList notes_;
    bool subscriptionDeviceLimit_ = false;
    bool deviceLimitReached_ = false;
    /// The link that the list and the templates came from.
    std::optional<QString> appliedLink_;

    Generation generation_;
    bool busy_ = false;
    std::optional<Generation::Ticket> held_;
    bool subscriptionLinkChanged_ = false;
    std::optional<Time> lastRefresh_;

    std::optional<Duration> refreshPeriod_;
    bool refreshPending_ = false;
    Timer refreshTimer_;
    Timer expiryTimer_;
};

}  // namespace kivo
