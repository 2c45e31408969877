/*
 * Builds one core document in which each entry with outbounds gets an inbound on its own port and
 * a rule that leads from there to its own server. An entry without outbounds adds nothing to the
 * document but keeps its slot in the port list. The policy is worked out last, because it depends
 * on the user levels found in the finished list of outbounds.
 */
#include "app/corecfg/ping_config.h"

#include "app/corecfg/inbounds.h"
#include "app/corecfg/server_outbounds.h"

#include <set>

namespace kivo {
namespace {

constexpr int kIdleSeconds = 15;

// Goes down through objects and arrays to any depth. An array's items come with their index as
// key, so only object members can match; a level that is not an integer is passed over.
void collectUserLevels(const Json& value, std::set<qint64>& levels)
{
    if (value.is_primitive())
        return;
    for (const auto& [key, item] : value.items()) {
        if (const auto level = json::integer(item); level && (key == "level" || key == "userLevel"))
            levels.insert(*level);
        collectUserLevels(item, levels);
    }
}

/// The core takes its time limits from the level of the user, so every level in use needs the short one.
Json idlePolicy(const Json& outbounds)
{
    // Level 0 is in even when no outbound names a level, so the policy is never empty. Outbounds
    // that name level 8 yield entries for "0" and "8".
    std::set<qint64> levels = {0};
    collectUserLevels(outbounds, levels);

    Json policy;
    for (const qint64 level : levels)
        policy["levels"][std::to_string(level)]["connIdle"] = kIdleSeconds;
    return policy;
}

}  // namespace

PingConfig buildPingConfig(const QList<PingEntry>& entries, const QList<int>& ports, const AddressMap& addressMap,
                           const std::optional<QString>& sendThrough, bool verbose)
{
    PingConfig config{.ports = QList<std::optional<int>>(entries.size())};
    Json inbounds = Json::array();
    Json outbounds = Json::array({blockOutbound()});  // The default: nothing leaves but through its own server.
    Json rules = Json::array();

    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto& [server, serverTemplate] = entries[i];
        const QString inboundTag = QString("ping-in-%1").arg(i);
        const QString outboundTag = QString("ping-%1").arg(i);
        auto chain =
            server ? buildServerOutbounds(*server, serverTemplate, outboundTag, addressMap) : std::vector<Json>();
        // The index still advances, so later entries keep their own ports.
        if (chain.empty())
            continue;

        for (Json& outbound : chain) {
            if (sendThrough)
                outbound["sendThrough"] = *sendThrough;
            outbounds.push_back(std::move(outbound));
        }
        config.ports[i] = ports.at(i);
        inbounds.push_back(privateInbound(inboundTag, ports.at(i)));
        rules.push_back({{"type", "field"}, {"inboundTag", Json::array({inboundTag})}, {"outboundTag", outboundTag}});
    }

    config.document = {
        {"log", logSection(verbose)},
        {"policy", idlePolicy(outbounds)},
        {"inbounds", inbounds},
        {"outbounds", outbounds},
        {"routing", {{"domainStrategy", "AsIs"}, {"rules", rules}}},
    };
    return config;
}

}  // namespace kivo
