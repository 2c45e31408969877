/*
 * Reads two device lists of the cabinet and joins them by hwid. `readAppDevices` runs first and
 * gives the details of each VPN program; `readDevices` then builds the records and looks up those
 * details. Entries without a hwid are skipped in both.
 */
#include "app/account/device_reader.h"

#include "app/account/cabinet/answer.h"
#include "app/account/client_name.h"

#include <QRegularExpression>

namespace kivo {
namespace {

std::optional<QString> cleanedText(const Json& entry, std::string_view key)
{
    const auto text = field::trimmedText(entry, key);
    // The word "Unknown" counts as no value, so it does not reach the records.
    return text == "Unknown" ? std::nullopt : text;
}

std::optional<QString> normalizeCountry(const std::optional<QString>& text)
{
    static const QRegularExpression twoLetters(R"(^[A-Za-z]{2}\z)");
    // Only two Latin letters pass: "de" becomes "DE", and "DEU" gives none.
    return text && text->contains(twoLetters) ? std::optional(text->toUpper()) : std::nullopt;
}

}  // namespace

AppDevices readAppDevices(const Json& answer)
{
    AppDevices programs;
    for (const Json& entry : json::elements(json::member(answer, "devices"))) {
        const auto hwid = field::text(entry, "hwid");
        if (!hwid)
            continue;
        const auto osVersion = field::text(entry, "os_version");
        // If a hwid occurs twice, the later entry replaces the earlier one.
        programs[*hwid] = {.userAgent = field::text(entry, "user_agent").value_or(QString()),
                           .country = normalizeCountry(field::text(entry, "country")),
                           .createdAt = field::time(entry, "created_at"),
                           .osVersion = osVersion ? std::optional(osVersion->trimmed()) : std::nullopt,
                           .viaVpn = field::isTrue(entry, "via_vpn")};
    }
    return programs;
}

DeviceList readDevices(const Json& answer, const AppDevices& programs)
{
    DeviceList devices;
    for (const Json& entry : json::elements(json::member(answer, "devices"))) {
        const auto hwid = cleanedText(entry, "hwid");
        if (!hwid)
            continue;
        // A hwid without an entry gives a default value, so the device stays in the list, just
        // without program details.
        const AppDeviceInfo program = programs.value(*hwid);
        // The two times come from different answers: `seenAt` is the subscription entry's
        // "created_at", `firstSeenAt` the program's. For the system version, the program's report
        // goes before the subscription's.
        devices.append({.hwid = *hwid,
                        .name = cleanedText(entry, "local_name"),
                        .model = cleanedText(entry, "device_model"),
                        .platform = cleanedText(entry, "platform"),
                        .osVersion = program.osVersion ? program.osVersion : cleanedText(entry, "os_version"),
                        .seenAt = field::time(entry, "created_at"),
                        .clientName = clientNameFromUserAgent(program.userAgent),
                        .country = program.country,
                        .viaVpn = program.viaVpn,
                        .firstSeenAt = program.createdAt});
    }
    return devices;
}

}  // namespace kivo
