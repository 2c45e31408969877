#include "app/core/settings_export.h"

#include "app/base/log.h"
#include "app/core/settings_document.h"
#include "app/model/program_names.h"

#include <algorithm>
#include <numeric>
#include <ranges>

namespace kivo {
namespace {

constexpr auto kVersionKey = "kivovpn-settings";
constexpr int kVersion = 1;

struct Section {
    const char* name;
    const char* oldName;
    std::vector<const char*> keys;  ///< With those that only old versions wrote.
};

/// The current keys of each section are those that the settings document's key table places there; a test holds the
/// two together.
const Section kExportSectionTable[] = {
    {"split", "split", {"userRules", "excludedSites", "proxySites", "excludedApps", "appsMode", "appServers"}},
    {"interface",
     "servers",
     {"lang", "serverView", "compact", "rows", "showSpeed", "showGraph", "rememberPosition", "leftBlocks",
      "rightBlocks", "graphFirst", "graphMinutes", "trafficMs", "hidden", "collapsedGroups", "manualOrder",
      "manualMoved", "homeWidgets"}},
    {"other", "connection", {"mode", "killSwitch", "batterySaver", "lanShare", "lanPort", "lanBlocked"}},
};

/// The file's sections under their current names.
Json readSettingsExport(const Json& file)
{
    Json sections = Json::object();
    if (json::member(file, kVersionKey) != kVersion)
        return sections;
    for (const auto& [name, content] : json::members(json::member(file, "sections"))) {
        for (const auto& section : kExportSectionTable) {
            if (content.is_object() && (name == section.name || name == section.oldName))
                sections[section.name].update(content);
        }
    }
    return sections;
}

void copySection(const Section& section, const Json& source, Json& target)
{
    for (const char* key : section.keys) {
        target.erase(key);
        if (source.contains(key))
            target[key] = source[key];
    }
}

/// The names end up in the core's rules, and this file can come from anyone.
void cleanProgramNames(Json& document)
{
    // A value of another kind is left as it came, for the reading to refuse.
    if (const auto programs = json::texts(json::member(document, "excludedApps")))
        document["excludedApps"] = normalizeProgramList(programs->join(u'\n'));
    if (!json::member(document, "appServers").is_object())
        return;

    Json bindings = Json::object();
    for (const auto& [program, server] : json::members(json::member(document, "appServers"))) {
        const auto names = normalizeProgramList(QString::fromStdString(program));
        if (!names.isEmpty() && server.is_string())
            bindings[names.first().toStdString()] = server;
    }
    document["appServers"] = std::move(bindings);
}

/// The longest list or map among the sections' values, or null when they have none with an entry.
Json* longestValue(Json& sections)
{
    Json* longest = nullptr;
    for (Json& section : sections) {
        for (Json& value : section) {
            if (value.is_structured() && !value.empty() && (!longest || value.size() > longest->size()))
                longest = &value;
        }
    }
    return longest;
}

/// The first entries of a list or a map.
Json firstEntries(const Json& whole, qsizetype count)
{
    if (whole.is_array())
        return Json::array_t(whole.begin(), std::next(whole.begin(), count));
    Json::object_t members;
    for (const auto& [key, value] : json::members(whole) | std::views::take(count))
        members.emplace_back(key, value);
    return members;
}

/// The text of the file, less what its reader would refuse; gives in `left` how many entries that was.
QByteArray encodeWithinBounds(Json& file, qsizetype& left)
{
    constexpr int kIndent = 2;
    left = json::trim(file);
    QByteArray text = json::encode(file, kIndent);
    while (text.size() > kLargestSettingsExport) {
        Json* longest = longestValue(file["sections"]);
        if (!longest)
            break;
        // The most of its first entries that leave the file small enough.
        const Json whole = std::move(*longest);
        qsizetype fitting = 0;
        for (qsizetype tooMany = std::ssize(whole); tooMany - fitting > 1;) {
            const qsizetype middle = std::midpoint(fitting, tooMany);
            *longest = firstEntries(whole, middle);
            if (json::encode(file, kIndent).size() <= kLargestSettingsExport)
                fitting = middle;
            else
                tooMany = middle;
        }
        *longest = firstEntries(whole, fitting);
        left += std::ssize(whole) - fitting;
        text = json::encode(file, kIndent);
    }
    return text;
}

}  // namespace

QByteArray buildSettingsExport(const SettingsValues& values, const QStringList& chosen)
{
    const Json document = settingsDocument(values);
    Json sections = Json::object();
    for (const auto& section : kExportSectionTable) {
        if (chosen.contains(section.name))
            copySection(section, document, sections[section.name] = Json::object());
    }
    Json file = {{kVersionKey, kVersion}, {"sections", std::move(sections)}};
    qsizetype left = 0;
    QByteArray text = encodeWithinBounds(file, left);
    if (left > 0) {
        logLine(QString("settings: %1 entries left out of the export, as the import reads %2 KiB at most")
                    .arg(left)
                    .arg(kLargestSettingsExport / 1024));
    }
    return text;
}

QStringList exportSections(const Json& file)
{
    const Json sections = readSettingsExport(file);
    QStringList names;
    for (const auto& [name, content] : json::members(sections))
        names.append(QString::fromStdString(name));
    return names;
}

QStringList exportSectionKeys(const QString& section)
{
    QStringList keys;
    for (const Section& each : kExportSectionTable) {
        if (each.name == section)
            std::ranges::copy(each.keys, std::back_inserter(keys));
    }
    return keys;
}

std::optional<Preferences> importedPreferences(const SettingsValues& current, const Json& file,
                                               const QStringList& chosen)
{
    const Json sections = readSettingsExport(file);
    Json document = settingsDocument(current);
    bool taken = false;
    for (const auto& section : kExportSectionTable) {
        if (!chosen.contains(section.name) || !sections.contains(section.name))
            continue;
        copySection(section, sections[section.name], document);
        if (section.name == kSplitSection)
            cleanProgramNames(document);
        taken = true;
    }

    if (!taken)
        return std::nullopt;
    const auto reading = readSettingsDocument(document);
    if (!reading.problems.isEmpty()) {
        logEach("settings: import refused: ", reading.problems);
        return std::nullopt;
    }
    logDroppedEntries(reading);
    return reading.values;
}

}  // namespace kivo
