/*
 * Downloads the subscription, puts its servers, templates, rules and traffic into the catalog and
 * the settings, and has the servers pinged. Downloads are taken over in `adopt`, while `restore`
 * fills the same places from what the settings have cached. The operations are coroutines that can
 * interleave wherever they wait, so each download carries a ticket of `generation_`: a newer link
 * or `forget` supersedes it, and its result is then dropped. `busy_` keeps a second refresh from
 * starting beside a running operation, and `held_` carries the ticket from `holdRefresh` to the
 * refresh that uses it.
 */
#include "app/servers/subscription.h"

#include "app/base/log.h"
#include "app/corecfg/template_rules.h"
#include "app/model/errors.h"
#include "app/servers/expiry_notice.h"
#include "app/servers/servers_cache.h"
#include "app/servers/template_cache.h"

#include <cstdio>

namespace kivo {
namespace {

constexpr Duration kDownloadStaysFresh = 30s;
constexpr Duration kPingsStayFresh = 5s;
constexpr Duration kExpiryCheckPeriod = 1h;

/// Moves the point of the subscription's traffic counter from which this device's share is counted.
void updateUsageBase(SettingsValues& usage, qint64 used)
{
    // The first base leaves room for what this device has already counted: `used` 1000 and
    // `shareOwn` 300 give 700. The clamp keeps a larger own count, say 5000, from making the base
    // negative.
    if (!usage.shareBase)
        usage.shareBase = used - std::clamp<qint64>(usage.shareOwn, 0, used);
    if (used < *usage.shareBase) {  // A new period has begun.
        usage.shareBase = used;
        usage.shareOwn = 0;
    }
    // Comes after the reset above, so a new period starts with 0 here too.
    usage.shareOwnAt = usage.shareOwn;
}

QString summaryOf(const ServerCatalog& catalog, const SettingsValues& settings)
{
    // A panel may send thousands of groups: they are written into one text, made once.
    const QList<AutoGroup>& groups = catalog.templates().autoGroups;
    QString text = QString("%1 servers, auto=").arg(catalog.servers().size());
    qsizetype length = text.size();
    // Quotes, space, separator and "+1" take 7 of the 16 characters, which leaves 9 for the count.
    // A longer one costs only another allocation.
    for (const AutoGroup& group : groups)
        length += group.name.size() + 16;
    text.reserve(length + 64);
    // A group A of two members with a fallback and a group B of four without one read `«A» 2+1,
    // «B» 4`.
    for (const AutoGroup& group : groups) {
        if (&group != &groups.first())
            text += u", ";
        text += u'«';
        text += group.name;
        text += u"» ";
        char members[24];
        text +=
            QLatin1StringView(members, std::snprintf(members, sizeof members, "%lld", qint64(group.members.size())));
        if (group.fallback)
            text += u"+1";
    }
    return text + QString(" rules=%1 spares=%2 templates=%3")
                      .arg(settings.subRules.size())
                      .arg(settings.serverFallbacks.size())
                      .arg(catalog.templates().templates.size());
}

/// Each map becomes one object in the settings, which must stay within what their reader takes.
template <typename Map>
Map storable(Map map, const char* what)
{
    if (map.size() <= json::kMaxMembers)
        return map;
    logLine(QString("sub: %1 %2 left out, as the settings hold %3 at most")
                .arg(map.size() - json::kMaxMembers)
                .arg(what)
                .arg(json::kMaxMembers));
    // The first `kMaxMembers` entries in the map's iteration order stay, so that order decides
    // which are left out.
    map.erase(std::next(map.cbegin(), json::kMaxMembers), map.cend());
    return map;
}

/// The servers that have no template to stand in for a link that holds a value which the core refuses.
QStringList refusedLinks(const ServerCatalog& catalog, const QHash<QString, QString>& linkRefusals)
{
    QStringList refused;
    if (linkRefusals.isEmpty())
        return refused;
    // Going through the catalog rather than the refusals gives the names in the list's order and
    // passes over refusals of servers that are not in it.
    for (qsizetype i = 0; i < catalog.servers().size(); ++i) {
        const QString& key = catalog.serverKeyAt(i);
        if (const auto refusal = linkRefusals.find(key);
            refusal != linkRefusals.end() && !catalog.templates().templates.contains(key))
            refused.append("«" + catalog.servers().at(i).nameWithoutFlag() + "» (" + *refusal + ')');
    }
    return refused;
}

}  // namespace

Subscription::Subscription(Context context, ServerCatalog& catalog, ServerHealth& health, ServerCheck& check,
                           Latency& latency, SubscriptionDownloader& downloader)
    : context_(context), catalog_(catalog), health_(health), check_(check), latency_(latency), downloader_(downloader)
{
    // With `this` as the context object, Qt drops the connection when the subscription is
    // destroyed, so the lambda cannot run on a dead one.
    QObject::connect(&context.state, &AppState::windowShownChanged, this, [this](bool shown) {
        if (shown)
            onWindowShown();
    });
}

std::optional<QString> Subscription::pendingAnnouncement() const
{
    // The dismissal holds for that very text: a download that brings another one shows an
    // announcement again.
    return info_.announce == dismissedAnnounce_ ? std::nullopt : info_.announce;
}

void Subscription::dismissAnnounce()
{
    if (!info_.announce)
        return;
    dismissedAnnounce_ = info_.announce;
    context_.state.notify();
}

Task<> Subscription::restore()
{
    // Thousands of templates take a while to read.
    catalog_.restoreTemplates(co_await runOnWorker(
        [text = context_.settings.serverTemplates.value_or("")] { return decodeTemplateCache(text); }));
    // An earlier version may have stored a rule with a value that the core refuses. Its cached templates are not
    // checked again here: that would cost several times their reading at every start, and the next download, which
    // follows at once, replaces them.
    QStringList reasons;
    // The settings' list is emptied first, because the accepted rules are appended to it while the
    // loop runs over the old ones. `number` counts refused rules too, so the log names a rule's
    // place in the stored list.
    for (qsizetype number = 1; const Json& rule : std::exchange(context_.settings.subRules, {})) {
        if (normalizeTemplateRule(rule))
            context_.settings.subRules.push_back(rule);
        else
            reasons.append(QString("service rule %1 (unchecked value)").arg(number));
        ++number;
    }
    if (!reasons.isEmpty())
        logLine("sub: not taken from templates: " + listForLog(reasons));
    QString unread;
    // The worker gets its own copy of the text, and `unread` lives in this coroutine's frame,
    // which lasts through the wait. The index is numbered there as well, so that `adoptList` can
    // hand it over ready-made.
    auto cached = co_await runOnWorker([&unread, text = context_.settings.serversCache.value_or("")] {
        auto cached = readServersCache(text, &unread);
        if (cached)
            cached->index = ServerIndex::numbering(cached->servers);
        return cached;
    });
    if (!cached && context_.settings.serversCache)
        logLine("sub: the cached list was not read: " + unread);
    if (cached) {
        adoptList(*cached);
        spawn(catalog_.judgeLinks());
    }
    // Without this the first download would pass for one of another link, and `adopt` would drop
    // the cached templates even when it brings no new ones.
    appliedLink_ = context_.settings.subscriptionUrl;
    expiryTimer_.startPeriodic(kExpiryCheckPeriod, [this] { notifyExpirySoon(context_, info_.expiry); });
}

void Subscription::setSubscriptionRefreshPeriod(std::optional<Duration> period)
{
    // Each download comes here through `adopt`. While the period is the same, the running timer is
    // left alone rather than started again.
    if (std::exchange(refreshPeriod_, period) == period)
        return;
    if (period)
        refreshTimer_.startPeriodic(*period, [this] { onRefreshTick(); });
    else
        refreshTimer_.stop();
}

Task<LinkOutcome> Subscription::setSubscriptionLink(QString link)
{
    link = link.trimmed();
    const auto request = beginNewLink();
    std::optional<SubscriptionResult> result;
    try {
        result = co_await download(link, request);
    } catch (const std::exception& error) {
        // Checked before anything is reported: the status message and the busy state belong to the
        // newer operation by now.
        if (request.superseded())
            co_return LinkOutcome::overtaken;
        logLine("sub: new link failed: " + subscriptionFailureReason(error));
        deviceLimitReached_ = dynamic_cast<const DeviceLimitError*>(&error);
        failNewLink(errorText(error));
        co_return LinkOutcome::failed;
    }
    if (!result || request.superseded())
        co_return LinkOutcome::overtaken;

    // The link is stored only after its download has succeeded, so a failure leaves the old link
    // and its list in place.
    context_.settings.subscriptionUrl = link;
    subscriptionLinkChanged_ = false;
    emit linkStored();
    adopt(std::move(*result));
    co_await context_.settings.saveSettings();
    // Saving has been waited for, and a newer link may have begun meanwhile. Going on would end
    // its busy state.
    if (request.superseded())
        co_return LinkOutcome::overtaken;

    spawn(latency_.pingAll());
    setBusy(false);
    co_return LinkOutcome::applied;
}

Task<> Subscription::refreshSubscription(RefreshOptions options)
{
    if (!options.held && !holdRefresh())
        co_return;
    // The ticket is taken out, so it serves one refresh, and a later `releaseHeldRefresh` finds
    // none and cannot end the busy state of this one.
    const auto held = std::exchange(held_, std::nullopt);
    if (!held || held->superseded())
        co_return;  // Being busy is now the newer operation's affair.
    const Generation::Ticket& request = *held;

    if (!options.background)
        context_.state.setStatusMessage(std::nullopt);
    setBusy(true);
    // The failure comes back as a value because C++ allows no `co_await` inside a catch block, and
    // reporting it may have to wait for the sign-out.
    const auto failure = co_await failureOf(downloadAndMeasure(options, request));
    if (failure && !request.superseded())
        co_await reportRefreshFailure(*failure, options.background);
    if (request.superseded())
        co_return;  // Being busy is now the newer operation's affair.

    setBusy(false);
    // A link put in by `replaceStoredLink` during the run still has to be downloaded. `force` is
    // needed as the last download may be less than 30 seconds old, and the busy state must have
    // ended, or `holdRefresh` would refuse.
    if (std::exchange(subscriptionLinkChanged_, false))
        co_await refreshSubscription({.background = options.background, .force = true});
}

bool Subscription::holdRefresh()
{
    if (!context_.settings.subscriptionUrl || busy_)
        return false;
    busy_ = true;
    // The generation is read, not advanced: a refresh supersedes nothing, but a new link begun
    // later supersedes it.
    held_ = generation_.current();
    return true;
}

void Subscription::releaseHeldRefresh()
{
    // Does nothing once the refresh has taken the ticket or a newer operation has superseded it,
    // as the busy state is then theirs.
    if (const auto held = std::exchange(held_, std::nullopt); held && !held->superseded())
        setBusy(false);
}

Generation::Ticket Subscription::beginNewLink()
{
    // Supersedes the tickets given out before, so a refresh still in flight drops its result
    // instead of overwriting that of the new link.
    const auto request = generation_.advance();
    context_.state.setStatusMessage(std::nullopt);
    setBusy(true);
    return request;
}

void Subscription::failNewLink(const QString& reason)
{
    context_.state.setStatusMessage(reason);
    setBusy(false);
}

void Subscription::replaceStoredLink(const QString& link)
{
    // The generation stays as it is. A running refresh finds out by comparing links in
    // `downloadAndMeasure`, and the mark makes it start over with the new one.
    context_.settings.subscriptionUrl = link;
    subscriptionLinkChanged_ = true;
}

void Subscription::applySubscription(SubscriptionResult result)
{
    // Copied before `adopt` replaces the index; afterwards the new servers could not be told from
    // the known ones.
    QHash<QString, qsizetype> knownKeys = catalog_.index().positions;
    adopt(std::move(result));
    context_.settings.save();
    context_.state.notify();
    spawn(latency_.pingNew(std::move(knownKeys)));
}

Task<> Subscription::endRevokedAccess(QString reason)
{
    logLine("sub: access by invitation was revoked");
    // A failed sign-out is only logged, so the user still learns the reason. The message is set
    // after it, since a `forget` on the way would clear it.
    if (const auto failure = signOut_ ? co_await failureOf(signOut_()) : std::nullopt)
        logLine("sub: cannot sign out: " + failure->text());
    context_.state.setStatusMessage(reason);
    context_.state.notify();
}

void Subscription::forget()
{
    Settings& settings = context_.settings;
    settings.subscriptionUrl = settings.serversCache = settings.selectedId = settings.selectedAuto = std::nullopt;
    settings.grantUnknown = false;
    context_.state.setStatusMessage(std::nullopt);

    // Keeps a download still in flight from bringing the forgotten list back.
    generation_.advance();
    busy_ = deviceLimitReached_ = subscriptionLinkChanged_ = refreshPending_ = false;
    held_.reset();
    appliedLink_.reset();
    lastRefresh_.reset();
    setSubscriptionRefreshPeriod(std::nullopt);
    latency_.stopPasses();
    // An empty result goes the same way as a download, which clears the servers, notes, traffic,
    // rules and templates together.
    SubscriptionResult none;
    adoptList(none);
    adoptJson(none);
    health_.clear();
    check_.discard();
}

Task<std::optional<SubscriptionResult>> Subscription::download(QString link, Generation::Ticket request)
{
    try {
        co_return co_await downloader_.fetchWithBypass(std::move(link), request);
    } catch (const Abandoned&) {
        // Giving up is no failure: callers treat the empty result like a superseded request and
        // show no error.
        co_return std::nullopt;
    }
}

Task<> Subscription::downloadAndMeasure(RefreshOptions options, Generation::Ticket request)
{
    // Judged before the download, which may itself take longer than the 5 seconds.
    const bool pingsFresh = isRecent(latency_.lastPingAll(), kPingsStayFresh);
    QHash<QString, qsizetype> knownKeys = catalog_.index().positions;
    // A refresh 20 seconds after the last download skips this and only measures, unless it is
    // forced.
    if (options.force || !isRecent(lastRefresh_, kDownloadStaysFresh)) {
        const QString link = context_.settings.subscriptionUrl.value();
        emit downloadStarting();
        auto result = co_await download(link, request);
        // The ticket alone is not enough, as `replaceStoredLink` changes the link without
        // superseding it.
        if (!result || request.superseded() || link != context_.settings.subscriptionUrl)
            co_return;
        adopt(std::move(*result));
        context_.settings.save();
    }
    context_.state.notify();

    // A refresh in the background pings the whole list only if that has never been done; one at
    // the user's wish does so unless the pings are fresh.
    if (pingsFresh || (options.background && latency_.lastPingAll())) {
        co_await latency_.pingNew(std::move(knownKeys));
    } else {
        releaseAside(std::move(knownKeys));  // Those of the list that has been replaced.
        co_await latency_.pingAll();
    }
}

Task<> Subscription::reportRefreshFailure(Failure failure, bool background)
{
    QString text = failure.text();
    // Comes first and applies in the background too: the user is signed out and told why, whoever
    // asked for the refresh.
    if (failure.is<AccessRevokedError>())
        co_return co_await endRevokedAccess(text);

    if (failure.is<UnknownGrantError>()) {
        logLine("sub: the server does not know this access, the server list stays");
        // Neither the link nor the list is touched, and the next successful download clears the
        // flag in `adopt`.
        context_.settings.set(&Settings::grantUnknown, true);
    } else {
        logLine(QString(background ? "sub: background refresh failed: " : "sub: refresh failed: ") +
                subscriptionFailureReason(failure));
        deviceLimitReached_ = failure.is<DeviceLimitError>();
        if (!deviceLimitReached_)
            text += '\n' + i18n::tr("Если ошибка повторится, попробуйте обновить серверы через Wi-Fi.");
    }
    if (!background)
        context_.state.setStatusMessage(text);
}

void Subscription::onRefreshTick()
{
    // While the window is hidden a tick only leaves a mark, so several missed ticks make one
    // refresh, run by `onWindowShown`.
    refreshPending_ = !context_.state.windowShown();
    if (!refreshPending_)
        spawn(refreshSubscription({.background = true}));
}

void Subscription::onWindowShown()
{
    if (refreshPending_)
        onRefreshTick();
    else
        emit shownWithoutRefresh();
}

/// Takes a successful download of the stored link.
void Subscription::adopt(SubscriptionResult result)
{
    Settings& settings = context_.settings;
    // Templates hold the user id: those of another link must go even when no new ones came.
    const bool anotherLink = std::exchange(appliedLink_, settings.subscriptionUrl) != settings.subscriptionUrl;
    if (anotherLink)
        check_.discard();
    // Must come before the log line, the cache text and the traffic below, which read the catalog
    // and `info_` that it fills.
    adoptList(result);
    if (result.jsonUnreadable)
        logLine("sub: templates not read: " + *result.jsonUnreadable);
    // A download of the same link without templates leaves the earlier ones in use.
    if (result.jsonPresent || anotherLink)
        adoptJson(result);
    logLine("sub: " + summaryOf(catalog_, settings));
    if (const QStringList refused = refusedLinks(catalog_, result.linkRefusals); !refused.isEmpty())
        logLine("sub: links that the core cannot take: " + listForLog(refused));

    // The servers have been moved out of `result`, so a missing text is made from the catalog. An
    // empty list gives none, which also clears the stored one.
    settings.serversCache = result.serversCache ? result.serversCache : serversCacheText(catalog_.servers(), info_);
    settings.grantUnknown = false;
    deviceLimitReached_ = false;
    lastRefresh_ = now();
    if (info_.used)
        updateUsageBase(settings, *info_.used);
    setSubscriptionRefreshPeriod(info_.updateInterval);
    notifyExpirySoon(context_, info_.expiry);
}

void Subscription::adoptList(SubscriptionResult& result)
{
    // Moves the servers and the index out of `result`: callers may still read its other fields,
    // but not these.
    catalog_.setServers(std::move(result.servers), result.linkRefusals, std::move(result.index));
    notes_ = result.notes;
    subscriptionDeviceLimit_ = result.deviceLimit;
    info_ = result.info;
}

void Subscription::adoptJson(const SubscriptionResult& result)
{
    // A copy, as `result` is const and the set may be cut below. The reasons are logged from
    // `result`, since the copy has been moved away by then.
    TemplateSet templates = result.templates;
    // The text made with the set stands only for the set as a whole.
    const bool whole = templates.templates.size() <= json::kMaxMembers;
    templates.templates = storable(std::move(templates.templates), "templates");
    context_.settings.subRules = result.rules;
    context_.settings.serverFallbacks = storable(result.spareMap, "spares");
    catalog_.setTemplates(std::move(templates), whole ? result.templatesCache : std::nullopt);
    if (!result.templates.reasons.isEmpty())
        logLine("sub: not taken from templates: " + listForLog(result.templates.reasons));
}

void Subscription::setBusy(bool busy)
{
    busy_ = busy;
    context_.state.notify();
}

}  // namespace kivo
