#include "app/servers/template_cache.h"

#include "app/corecfg/config_json.h"
#include "app/corecfg/template_validation.h"

#include <QHash>

namespace kivo {
namespace {

constexpr int kVersion = 1;

/// Collects the distinct templates less their outbounds.
class SharedParts {
public:
    Json compact(const Json& serverTemplate)
    {
        Json part = Json::object();
        for (const auto& [key, value] : json::members(serverTemplate)) {
            if (key != "outbounds")
                part[key] = value;
        }
        const QByteArray text = json::encode(part);
        if (!positions_.contains(text)) {
            positions_.insert(text, parts_.size());
            parts_.push_back(std::move(part));
        }
        return {{"s", positions_.value(text)}, {"o", member(serverTemplate, "outbounds")}};
    }

    const Json::array_t& parts() const { return parts_; }

private:
    Json::array_t parts_;
    QHash<QByteArray, size_t> positions_;
};

ServerTemplate expandTemplate(const Json& shared, const Json& compact)
{
    const auto position = json::integer(member(compact, "s"));
    const Json& outbounds = member(compact, "o");
    if (!position || *position < 0 || *position >= std::ssize(shared) || !outbounds.is_array())
        return nullptr;

    Json expanded = shared[static_cast<size_t>(*position)];
    if (!expanded.is_object())
        return nullptr;
    expanded["outbounds"] = outbounds;
    return std::make_shared<const Json>(std::move(expanded));
}

QList<AutoGroup> readAutoGroups(const Json& cache, const Json& shared)
{
    QList<AutoGroup> groups;
    for (const Json& entry : json::elements(member(cache, "autos"))) {
        const auto name = json::text(member(entry, "n"));
        const auto members = json::texts(member(entry, "k"));
        const Json& fallback = member(entry, "f");
        const Json& compact = member(entry, "p");
        AutoGroup group{.name = name.value_or(""),
                        .members = members.value_or(QStringList()),
                        .fallback = json::text(fallback),
                        .serverTemplate = compact.is_null() ? nullptr : expandTemplate(shared, compact)};
        if (name && members && (fallback.is_null() || group.fallback) && (compact.is_null() || group.serverTemplate))
            groups.append(group);
    }

    // Earlier versions knew a single, unnamed group.
    if (const auto single = groups.isEmpty() ? expandTemplate(shared, member(cache, "auto")) : nullptr) {
        try {
            const auto [members, fallback] = templateServerKeys(*single);
            groups.append({"", members, fallback, single});
        } catch (const ConfigTypeError&) {  // NOLINT(bugprone-empty-catch): that group alone is left out.
        }
    }
    return groups;
}

}  // namespace

QString encodeTemplateCache(const TemplateSet& set)
{
    SharedParts shared;
    Json servers = Json::object();
    for (const auto& [key, serverTemplate] : set.templates.asKeyValueRange())
        appendMember(servers, key.toStdString(), shared.compact(*serverTemplate));

    Json autos;
    for (const AutoGroup& group : set.autoGroups) {
        autos.push_back(dropNullValues({
            {"n", group.name},
            {"k", group.members},
            {"f", group.fallback ? Json(*group.fallback) : Json()},
            {"p", group.serverTemplate ? shared.compact(*group.serverTemplate) : Json()},
        }));
    }
    return QString::fromUtf8(json::encode(dropNullValues(
        {{"v", kVersion}, {"shared", shared.parts()}, {"servers", std::move(servers)}, {"autos", std::move(autos)}})));
}

TemplateSet decodeTemplateCache(const QString& text)
{
    const Json cache = json::parse(text.toUtf8()).value_or(nullptr);
    if (member(cache, "v") != kVersion || !member(cache, "shared").is_array() || !member(cache, "servers").is_object())
        return {};

    const Json& shared = member(cache, "shared");
    TemplateSet set{.autoGroups = readAutoGroups(cache, shared)};
    for (const auto& [key, compact] : json::members(member(cache, "servers"))) {
        if (const auto expanded = expandTemplate(shared, compact))
            set.templates.insert(QString::fromStdString(key), expanded);
    }
    return set;
}

}  // namespace kivo
