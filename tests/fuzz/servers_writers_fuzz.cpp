// Whatever a subscription sends, every file that the app writes of it is read back whole: the servers cache, the
// template cache and the settings that hold both. The bytes up to the first NUL are the answer (its first line serves
// as every header's value, the rest as the body); those after it are the panel's JSON configurations. The answer is
// also read as a servers cache, which must be written back readable.

#include "app/base/system_clock.h"
#include "app/core/settings_document.h"
#include "app/core/settings_store.h"
#include "app/servers/servers_cache.h"
#include "app/servers/subscription_answer.h"
#include "app/servers/subscription_requests.h"
#include "app/servers/template_cache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kivo;

namespace {

/// Protection that its reverse undoes, and nothing else.
class MirrorSystem final : public System {
public:
    std::optional<QString> environmentVariable(const QString&) const override { return std::nullopt; }
    QString programPath() const override { return {}; }
    std::optional<OsVersion> osVersion() const override { return std::nullopt; }
    QString hostName() const override { return {}; }
    QString localeName() const override { return {}; }
    bool isElevated() const override { return false; }
    std::optional<bool> readBatterySaver() const override { return std::nullopt; }
    QString decodeConsoleText(const QByteArray& bytes) const override { return QString::fromUtf8(bytes); }
    QByteArray dpapiTransform(const QByteArray& bytes, Dpapi) const override
    {
        QByteArray mirrored = bytes;
        std::ranges::reverse(mirrored);
        return mirrored;
    }
    bool verifyEcdsaP256(std::span<const uchar>, const QByteArray&, const QByteArray&) const override { return false; }
    void announceProxyChange() override {}
};

/// Names what did not hold before it aborts.
void fail(const char* what)
{
    std::fprintf(stderr, "not read back as written: %s\n", what);
    std::abort();
}
#define READ_BACK(holds) ((holds) ? void() : fail(#holds))

/// The cache puts a template's outbounds last, and the core does not mind the order of members.
bool sameTemplate(const ServerTemplate& read, const ServerTemplate& written)
{
    const auto unordered = [](const Json& value) { return nlohmann::json::parse(json::encode(value)); };
    return read == written || (read && written && unordered(*read) == unordered(*written));
}

void checkServersCache(const SubscriptionResult& result)
{
    READ_BACK(result.serversCache.has_value() == !result.servers.isEmpty());
    if (!result.serversCache)
        return;
    auto cached = readServersCache(*result.serversCache);
    READ_BACK(cached.has_value());
    numberServers(cached->servers);
    READ_BACK(cached->servers == result.servers);
    READ_BACK(cached->info.used == result.info.used && cached->info.total == result.info.total);
    READ_BACK(cached->info.expiry == result.info.expiry);
}

void checkTemplateCache(const TemplateSet& written, const QString& text)
{
    const TemplateSet read = decodeTemplateCache(text);
    READ_BACK(read.templates.keys() == written.templates.keys());
    for (const auto& [key, serverTemplate] : written.templates.asKeyValueRange())
        READ_BACK(sameTemplate(read.templates.value(key), serverTemplate));
    READ_BACK(read.autoGroups.size() == written.autoGroups.size());
    for (qsizetype i = 0; i < read.autoGroups.size(); ++i) {
        const AutoGroup &group = read.autoGroups[i], &original = written.autoGroups[i];
        READ_BACK(group.name == original.name && group.members == original.members &&
                  group.fallback == original.fallback);
        READ_BACK(sameTemplate(group.serverTemplate, original.serverTemplate));
    }
}

void checkSettings(const SubscriptionResult& result, const QString& templates)
{
    SettingsValues values;
    values.subscriptionUrl = "https://sub.test/token";
    values.killSwitch = true;
    values.serversCache = result.serversCache;
    values.serverTemplates = templates;
    values.serverFallbacks = result.spareMap;
    values.subRules = result.rules;

    static MirrorSystem system;
    qsizetype left = 0;
    const QByteArray text = SettingsStore::fileText(system, settingsDocument(values), {}, left);
    const auto stored = SettingsStore::readText(system, text);
    READ_BACK(stored.has_value() && stored->undecryptable.isEmpty());
    const SettingsReading reading = readSettingsDocument(stored->document);
    READ_BACK(reading.problems.isEmpty());
    const SettingsValues& read = reading.values;
    READ_BACK(read.subscriptionUrl == values.subscriptionUrl && read.killSwitch);
    READ_BACK(read.serversCache == values.serversCache && read.serverTemplates == values.serverTemplates);
    if (left == 0)
        READ_BACK(read.serverFallbacks == values.serverFallbacks && read.subRules == values.subRules);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const SystemClock clock;  // The settings tell a time to come from one past.
    const QByteArrayView bytes(data, size);
    const qsizetype split = bytes.indexOf('\0');
    const QString answer = QString::fromUtf8(split < 0 ? bytes : bytes.first(split));
    const auto configs = split < 0 ? std::nullopt : std::optional(QString::fromUtf8(bytes.sliced(split + 1)));

    qsizetype unstorable = 0;
    // A cache, as damaged as it comes, is written back readable.
    if (auto cached = readServersCache(answer))
        checkServersCache(completedSubscriptionResult(std::move(*cached), std::nullopt, unstorable));

    SubscriptionResult result;
    try {
        const auto header = [&](const char*) { return std::optional(answer.section(u'\n', 0, 0)); };
        result = readSubscriptionAnswer(answer.section(u'\n', 1), header, 200);
    } catch (const SubscriptionError&) {
        return 0;
    }
    result = completedSubscriptionResult(std::move(result), configs, unstorable);

    checkServersCache(result);
    const QString templates = encodeTemplateCache(result.templates);
    checkTemplateCache(result.templates, templates);
    checkSettings(result, templates);
    return 0;
}
