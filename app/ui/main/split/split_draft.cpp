/*
 * Turns the stored split-tunnelling settings into an editable draft, takes additions to it, and
 * checks it before it is stored. The draft keeps rules as typed; trimming and dropping blanks
 * happen on copies, when it is compared or checked. The check either returns normalized settings
 * or one message for the user, and leaves the draft itself untouched.
 */
#include "app/ui/main/split/split_draft.h"

#include "app/engine/connection.h"
#include "app/model/program_names.h"

namespace kivo {
namespace {

/// The rules that are not blank, trimmed, and with a server only where it counts.
QList<UserRule> typedRules(QList<UserRule> rules)
{
    for (auto& rule : rules) {
        rule.value = rule.value.trimmed();
        // A server left over from when the rule was a proxy rule is dropped, so it neither counts
        // as a change nor gets stored.
        if (rule.action != RuleAction::proxy)
            rule.server.reset();
    }
    // Comes after the trimming, so that a value of spaces alone goes as well.
    rules.removeIf([](const UserRule& rule) { return rule.value.isEmpty(); });
    return rules;
}

// Null means the program has no binding at all, which differs from being bound to `kWithoutVpn`.
// The names are compared without regard to case.
std::optional<QString> serverOf(const AppServers& bindings, const QString& program)
{
    for (const auto& [bound, server] : bindings) {
        if (bound.compare(program, Qt::CaseInsensitive) == 0)
            return server;
    }
    return std::nullopt;
}

/// The chosen programs whose own server says the opposite of the mode.
QStringList contradictedPrograms(const SplitChoices& choices)
{
    // With the mode off the list of chosen programs has no effect, so nothing in it can contradict
    // a binding.
    QStringList programs = choices.appsMode == AppsMode::off ? QStringList() : choices.excludedApps;
    programs.removeIf([&](const QString& program) {
        const auto server = serverOf(choices.appServers, program);
        // True removes the program, as there is no conflict. In bypass mode a program bound to
        // "direct" agrees (true == true) and goes, while one bound to a server key stays as a
        // contradiction. In the other mode it is the reverse: "direct" is what conflicts.
        return !server || (server == kWithoutVpn) == (choices.appsMode == AppsMode::bypass);
    });
    return programs;
}

QString listing(const QString& text, const QStringList& items)
{
    return i18n::trArgs(text, {{"items", items.join(", ")}});
}

}  // namespace

SplitDraft SplitDraft::of(const Preferences& stored)
{
    SplitDraft draft{{stored.appsMode, stored.excludedApps, stored.appServers, stored.userRules}};
    // Gives the editor one blank rule to start from. `typedRules` drops it again, so this row
    // alone does not reach the saved settings.
    if (draft.userRules.isEmpty())
        draft.userRules.append({.action = RuleAction::direct});
    return draft;
}

void SplitDraft::addPrograms(const QStringList& names)
{
    for (const auto& name : names) {
        // The check runs against the growing list, so a name that occurs twice in `names` is added
        // once.
        if (const auto program = normalizeProgramName(name);
            program && !excludedApps.contains(*program, Qt::CaseInsensitive))
            excludedApps.append(*program);
    }
}

void SplitDraft::addProgramServers(const QStringList& names, const QString& serverKey)
{
    for (const auto& name : names) {
        // An existing binding wins: the program keeps its old server and `serverKey` is ignored
        // for it.
        if (const auto program = normalizeProgramName(name); program && !serverOf(appServers, *program))
            appServers.emplaceBack(*program, serverKey);
    }
}

bool SplitDraft::differsFrom(const Preferences& stored) const
{
    return !sameChoices({appsMode, excludedApps, appServers, typedRules(userRules)}, stored);
}

std::variant<SplitChoices, QString> SplitDraft::checked(const GeoCatalog& catalog) const
{
    // A mode without programs is stored as off. The page compares this mode with the draft's to
    // tell the user about it.
    SplitChoices choices{excludedApps.isEmpty() ? AppsMode::off : appsMode, excludedApps, appServers,
                         typedRules(userRules)};
    QStringList badSites;
    QStringList badAddresses;
    QStringList missingLists;
    for (auto& rule : choices.userRules) {
        const auto value = normalizeUserRuleValue(rule.value, rule.ip);
        if (!value)
            (rule.ip ? badAddresses : badSites).append(rule.value);
        else if (catalog.lacks(*value))
            missingLists.append(*value);
        // Has to come last, since the lists above quote the value as typed. The empty string for a
        // bad value goes no further, because a bad value makes the function return a message
        // below.
        rule.value = value.value_or(QString());
    }

    if (!badSites.isEmpty()) {
        return listing("Не похоже на домен: {items}. Нужен домен, например example.com, или запись geosite:…. "
                       "Для IP-адреса выберите «IP»",
                       badSites);
    }
    if (!badAddresses.isEmpty()) {
        return listing("Не похоже на адрес: {items}. Нужен IP-адрес, подсеть вида 10.0.0.0/8 или запись geoip:…",
                       badAddresses);
    }
    if (!missingLists.isEmpty()) {
        return i18n::trArgs("В геофайлах нет записей: {items}. Есть: {known}.",
                            {{"items", missingLists.join(", ")}, {"known", geoCatalogEntries(catalog).join(", ")}});
    }
    if (const QStringList programs = contradictedPrograms(choices); !programs.isEmpty()) {
        // Testing the draft's own mode is enough: a contradiction needs a chosen program, and with
        // one chosen the mode was not switched off above.
        return listing(appsMode == AppsMode::bypass
                           ? "{items}: выбраны и «напрямую», и со своим сервером — оставьте в одном из списков."
                           : "{items}: выбраны и «через VPN», и «без VPN» — оставьте в одном из списков.",
                       programs);
    }
    return choices;
}

QStringList geoCatalogEntries(const GeoCatalog& catalog)
{
    const auto entries = [](const char* prefix, const QSet<QString>& names) {
        QStringList sorted;
        for (const auto& name : names)
            sorted.append(prefix + name);
        // A QSet has no order of its own, so without sorting the list could differ from one call
        // to the next.
        sorted.sort();
        return sorted;
    };
    return entries("geosite:", catalog.siteCategories) + entries("geoip:", catalog.addressCategories);
}

}  // namespace kivo
