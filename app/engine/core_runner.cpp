#include "app/engine/core_runner.h"

#include "app/base/log.h"
#include "app/corecfg/core_refusals.h"
#include "app/corecfg/template_choice.h"
#include "app/engine/core_start_error.h"
#include "app/engine/leftover_cores.h"
#include "app/engine/self_tests.h"

#include <QFile>

#include <algorithm>

namespace kivo {
namespace {

constexpr Duration kCoreStartLimit = 20s;
constexpr Duration kHelperStartLimit = 15s;
constexpr Duration kAdapterRetryPause = 1s;

/// The hosts, other than the server's own, that the document's outbounds lead to.
QStringList otherHosts(const ServerEntry& server, const CoreConfigOptions& options)
{
    QStringList hosts = templateServerAddresses(options.serverTemplate);
    for (const AppServerGroup& group : options.split.appGroups) {
        if (group.server)
            hosts.append(group.server->address);
    }
    hosts.removeAll(server.address);
    return hosts;
}

bool namesPrograms(const SplitRouting& split)
{
    return !split.directApps.isEmpty() || !split.onlyApps.isEmpty() ||
           std::ranges::any_of(split.appGroups, [](const AppServerGroup& group) { return !group.programs.isEmpty(); });
}

void logStart(const CoreRequest& request, bool viaService)
{
    const auto& [server, options, killSwitch] = request;
    const auto flag = [](const char* name, bool value) { return QString(name) + (value ? "=true" : "=false"); };
    QStringList facts = {"vpn: start " + server.addressKey(),
                         "ip=" + options.serverAddress.value_or("null"),
                         options.tun ? "mode=tun" : "mode=proxy",
                         flag("killSwitch", killSwitch),
                         QString("rules=%1").arg(options.serviceRules.size()),
                         server.protocol,
                         flag("verbose", options.verbose),
                         flag("service", viaService),
                         flag("template", options.serverTemplate != nullptr),
                         QString("appServers=%1").arg(options.split.appGroups.size())};
    if (options.tun)
        facts.append("adapter=\"" + options.adapterName + '"');
    logLine(facts.join(u' '));
}

RunningCore describeCore(int number, const CoreRequest& request, QSet<QString> countedTags)
{
    const CoreConfigOptions& options = request.options;
    return {.number = number,
            .serverName = request.server.nameWithoutFlag(),
            .adapterName = options.tun ? std::optional(options.adapterName) : std::nullopt,
            .proxyPort = options.httpPort,
            .statsPort = quint16(*options.statsPort),
            .probePort = quint16(*options.probePort),
            .countedTags = std::move(countedTags),
            .onlyApps = !options.split.onlyApps.isEmpty()};
}

}  // namespace

CoreRunner::CoreRunner(Context context, ServicePipe& servicePipe)
    : context_(context),
      service_(servicePipe, context.platform.system),
      lan_(context, service_),
      systemProxy_(context.platform, context.folders.data),
      adapterMarks_(context.folders.data),
      addresses_(context.platform.network)
{}

Task<> CoreRunner::recoverAfterPreviousRun(bool vpnWasOn)
{
    return queue_.run([this, vpnWasOn] { return recover(vpnWasOn); });
}

Task<> CoreRunner::recover(bool vpnWasOn)
{
    restoreSystemProxy();
    QList<qint64> ownPids;
    for (const CoreProcess* core : helperCores_)
        ownPids.append(core->id());
    co_await cleanupLeftovers(context_.platform, context_.folders.data, ownPids);
    co_await service_.recover(vpnWasOn);
}

Task<> CoreRunner::startWithAdapter(CoreRequest request)
{
    return queue_.run([this, request = std::move(request)] { return startWithRetry(request); });
}

Task<> CoreRunner::startWithRetry(CoreRequest request)
{
    forgetRunningCore();
    QString name = chooseAdapterName(adapterMarks_);
    for (bool retried = false;; retried = true) {
        try {
            co_return co_await startCore(request, name);
        } catch (const CoreStartError& error) {
            if (error.adapterFailure())
                adapterMarks_.mark(name);
            if (!error.adapterFailure() || retried)
                throw;
        }
        const QString failed = std::exchange(name, chooseAdapterName(adapterMarks_));
        logLine(
            QString(R"(vpn: TUN adapter "%1" was not created, starting the core again with "%2")").arg(failed, name));
        co_await delay(kAdapterRetryPause);
    }
}

Task<> CoreRunner::startCore(CoreRequest request, QString adapterName)
{
    const bool viaService = request.options.tun && !isElevated();
    co_await stop(viaService ? StopScope::ownCore : StopScope::everything);
    service_.clearKillSwitchError();
    if (request.options.tun && !canRunTun())
        throw VpnError(i18n::tr("Для режима TUN нужны права администратора"));
    requireCoreProgram(context_.folders);
    // The core would refuse the whole document, after the time it takes to start.
    if (const auto refusal = request.options.serverTemplate ? std::nullopt : linkRefusal(request.server))
        throw toStartError(*refusal);

    request.options.adapterName = adapterName;
    request.options = co_await completeOptions(request.server, request.options);
    logStart(request, viaService);
    // Thousands of blocked devices or rules make a long document: it is made, written and freed aside.
    auto [text, countedTags] = co_await runOnWorker([&] {
        const Json document = buildCoreConfig(request.server, request.options);
        return std::pair(json::encode(document), proxyOutboundTags(document));
    });
    if (viaService)
        co_await service_.startCore(std::move(text), request.killSwitch);
    else
        co_await startOwnCore(std::move(text));

    running_ = describeCore(++coresStarted_, request, std::move(countedTags));
    co_await lan_.applyLanSharing(request.options.lanPort);
    if (running_->proxyPort)
        systemProxy_.setSystemProxy(*running_->proxyPort);
    if (viaService && request.options.verbose)
        spawn(runSelfTests(context_.platform.network));
}

Task<CoreConfigOptions> CoreRunner::completeOptions(ServerEntry server, CoreConfigOptions options)
{
    options.lanPort = lan_.checkLanPort(options.lanPort);
    options.verbose = verbose();
    if (options.tun) {
        options.serverAddress = co_await addresses_.resolveServerAddress(server.address);
        options.addressMap = co_await addresses_.resolveTemplateAddresses(otherHosts(server, options));
        options.addressMap.insert(server.address, *options.serverAddress);
    }
    if (namesPrograms(options.split)) {
        const QStringList runningNames = co_await context_.desktop.listRunningProcessNames();
        options.split = withProcessNameVariants(options.split, runningNames);
    }
    options.geoCatalog = co_await geoCatalogFor(context_.folders.core());

    // Last, as the ports are free for anyone until the core takes them.
    const QList<quint16> ports = context_.platform.network.reserveLocalPorts(3);
    if (!options.tun)
        options.httpPort = ports[0];
    options.statsPort = ports[1];
    options.probePort = ports[2];
    co_return options;
}

Task<> CoreRunner::startOwnCore(QByteArray document)
{
    auto core = co_await CoreProcess::start(context_, std::move(document), CoreProcess::Role::connection);
    if (const auto code = co_await core->earlyExit(kCoreStartLimit, i18n::tr("Ядро не запустилось за 20 секунд"))) {
        const QString text = QString("xray exited with code %1: ").arg(*code) + core->lastLines().join(" | ");
        logLine("vpn: core start failed: " + text);
        throw toStartError(text);
    }
    coreProcess_ = std::move(core);
}

Task<bool> CoreRunner::setLanBlocked(QStringList addresses)
{
    return queue_.run([this, addresses = std::move(addresses)] { return blockLanDevices(addresses); });
}

Task<bool> CoreRunner::blockLanDevices(QStringList addresses)
{
    co_return lan_.setLanBlocked(addresses);
}

Task<> CoreRunner::stopCore()
{
    return queue_.run([this] { return stop(StopScope::everything); });
}

Task<> CoreRunner::stop(StopScope scope)
{
    const auto proxyError = restoreSystemProxy();
    if (scope == StopScope::everything) {
        co_await service_.release();
        lan_.close();
    }
    if (const auto core = std::exchange(coreProcess_, {}))
        co_await core->stop();
    forgetRunningCore();

    for (const QString& file : {leftoverConfigFile(context_.folders.data), connectionPidFile(context_.folders.data)}) {
        try {
            deleteFile(file);
        } catch (const FileError& error) {
            logLine("vpn: cannot delete " + baseName(file) + ": " + error.text());
        }
    }
    if (proxyError)
        throw *proxyError;
}

/// Gives the failure that the user should hear of.
std::optional<VpnError> CoreRunner::restoreSystemProxy()
{
    try {
        systemProxy_.restoreSystemProxy();
    } catch (const Error& error) {
        logLine("vpn: cannot restore the system proxy: " + error.text());
        if (const auto* forUser = dynamic_cast<const VpnError*>(&error))
            return *forUser;
    }
    return std::nullopt;
}

/// The name of its adapter now needs a rest.
void CoreRunner::forgetRunningCore()
{
    if (const auto core = std::exchange(running_, {}); core && core->adapterName)
        adapterMarks_.mark(*core->adapterName);
}

Task<bool> CoreRunner::isCoreAlive()
{
    if (coreProcess_)
        co_return coreProcess_->running();
    co_return co_await service_.isCoreAlive();
}

Task<> CoreRunner::runHelperCore(QByteArray document, std::function<Task<>()> job)
{
    const auto core = co_await CoreProcess::start(context_, std::move(document), CoreProcess::Role::helper);
    helperCores_.append(core.get());
    const auto forget = qScopeGuard([&] { helperCores_.removeOne(core.get()); });

    if (const auto code = co_await core->earlyExit(kHelperStartLimit, i18n::tr("Ядро не запустилось вовремя")))
        throw HelperCoreExit(*code, core->lastLines());
    co_await job();
}

void CoreRunner::killBypassCores()
{
    for (CoreProcess* core : std::exchange(helperCores_, {}))
        core->kill();
}

bool CoreRunner::tunActive() const
{
    return service_.mayRunCore() || (running_ && running_->adapterName);
}

std::optional<QString> CoreRunner::cachedAddress(const QString& host) const
{
    const AddressMap& cache = addresses_.addressCache();
    return cache.contains(host) ? std::optional(cache.value(host)) : std::nullopt;
}

bool CoreRunner::verbose() const
{
    return QFile::exists(context_.folders.data + "/verbose.flag");
}

}  // namespace kivo
