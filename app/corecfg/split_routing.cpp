#include "app/corecfg/split_routing.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace kivo {
namespace {

constexpr QStringView kDirectServer = u"direct";

QStringList directAppList(const SplitChoices& choices)
{
    QStringList programs = choices.appsMode == AppsMode::bypass ? choices.excludedApps : QStringList();
    for (const auto& [program, serverKey] : choices.appServers) {
        if (serverKey == kDirectServer)
            programs.append(program);
    }
    return programs;
}

QList<AppServerGroup> appServerGroups(const SplitChoices& choices, const ServerList& servers,
                                      const TemplateSet& templates)
{
    QList<AppServerGroup> groups;
    QHash<QString, qsizetype> positions;
    const auto groupOf = [&](const QString& key) -> AppServerGroup& {
        if (!positions.contains(key)) {
            positions.insert(key, groups.size());
            const auto server = std::ranges::find(servers, key, &ServerEntry::serverKey);
            groups.append({.server = server == servers.end() ? std::nullopt : std::optional(*server),
                           .serverTemplate = templates.templates.value(key)});
        }
        return groups[positions.value(key)];
    };

    for (const auto& [program, serverKey] : choices.appServers) {
        if (serverKey != kDirectServer)
            groupOf(serverKey).programs.append(program);
    }
    for (const UserRule& rule : choices.userRules) {
        if (rule.server)
            groupOf(*rule.server).ruleServerKey = rule.server;
    }
    return groups;
}

}  // namespace

SplitRouting splitRoutingFor(const SplitChoices& choices, const ServerList& servers, const TemplateSet& templates)
{
    return {
        .appGroups = appServerGroups(choices, servers, templates),
        .directApps = directAppList(choices),
        .onlyApps = choices.appsMode == AppsMode::only ? choices.excludedApps : QStringList(),
        .userRules = choices.userRules,
    };
}

QStringList processNameVariants(const QStringList& programs, const QStringList& running)
{
    QStringList names;
    QSet<QString> wanted;
    for (const QString& program : programs) {
        const qsizetype dot = program.lastIndexOf('.');
        if (dot < 1)
            continue;
        const QString base = program.first(dot);
        const QString lower = base.toLower();
        const QString capitalized = lower.first(1).toUpper() + lower.sliced(1);
        names += {program,
                  base + ".exe",
                  lower + ".exe",
                  capitalized + ".exe",
                  base.toUpper() + ".exe",
                  base.toUpper() + ".EXE"};
        wanted.insert(lower + ".exe");
    }
    for (const QString& name : running) {
        if (wanted.contains(name.toLower()))
            names.append(name);
    }
    names.removeDuplicates();
    return names;
}

SplitRouting withProcessNameVariants(SplitRouting routing, const QStringList& running)
{
    for (AppServerGroup& group : routing.appGroups)
        group.programs = processNameVariants(group.programs, running);
    routing.directApps = processNameVariants(routing.directApps, running);
    routing.onlyApps = processNameVariants(routing.onlyApps, running);
    return routing;
}

}  // namespace kivo
