#pragma once

// The split-tunnelling settings in the form that the document builder takes.

#include "app/model/enums.h"
#include "app/model/server_entry.h"
#include "app/model/template_set.h"
#include "app/model/user_rule.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace kivo {

/// A server that programs are bound to, or that user rules name.
struct AppServerGroup {
    std::optional<ServerEntry> server;  ///< None when the list no longer has it.
    QStringList programs;
    ServerTemplate serverTemplate;
    std::optional<QString> ruleServerKey;  ///< Its key, when a user rule names it.
};

struct SplitRouting {
    QList<AppServerGroup> appGroups;
    QStringList directApps;
    QStringList onlyApps;  ///< When not empty, only these use the tunnel.
    QList<UserRule> userRules;
};

/// The settings that `SplitRouting` is made from.
struct SplitChoices {
    AppsMode appsMode = AppsMode::off;
    QStringList excludedApps;
    QList<std::pair<QString, QString>> appServers;  ///< A program, and a server key or "direct".
    QList<UserRule> userRules;
};

SplitRouting splitRoutingFor(const SplitChoices& choices, const ServerList& servers, const TemplateSet& templates);

/// The core compares process names with case, and Windows does not: the likely spellings of each program, and those
/// under which it is running.
QStringList processNameVariants(const QStringList& programs, const QStringList& running);

/// The routing with `processNameVariants` in place of each of its program lists: what a real core needs.
SplitRouting withProcessNameVariants(SplitRouting routing, const QStringList& running);

}  // namespace kivo
