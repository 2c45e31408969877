#include "app/ui/main/split/geo_presets_sheet.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/split/split_draft.h"

namespace kivo::ui {
namespace {

const QHash<QString, const char*> kDescriptions{
    {"geosite:whitelist", "Белый список сайтов России"},
    {"geosite:category-ru", "Российские сайты и сервисы"},
    {"geosite:category-geoblock-ru", "Российские сайты, закрытые для зарубежных адресов"},
    {"geosite:apple", "Сервисы Apple, включая пуш-уведомления"},
    {"geosite:google-play", "Google Play"},
    {"geosite:google-deepmind", "Сервисы ИИ от Google (Gemini)"},
    {"geosite:microsoft", "Сервисы и обновления Microsoft"},
    {"geosite:github", "GitHub"},
    {"geosite:telegram", "Telegram"},
    {"geosite:youtube", "YouTube"},
    {"geosite:twitch", "Twitch: все адреса сервиса"},
    {"geosite:twitch-ads", "Twitch: адреса рекламы; через VPN реклама пропадает"},
    {"geosite:pinterest", "Pinterest"},
    {"geosite:steam", "Steam"},
    {"geosite:epicgames", "Epic Games Store"},
    {"geosite:riot", "Riot Games (League of Legends, Valorant)"},
    {"geosite:escapefromtarkov", "Escape from Tarkov"},
    {"geosite:faceit", "FACEIT"},
    {"geosite:push", "Пуш-уведомления"},
    {"geosite:category-ads", "Реклама в сервисах VK и Mail.ru"},
    {"geosite:win-spy", "Телеметрия и слежка Windows"},
    {"geosite:torrent", "Торрент-трекеры и DHT"},
    {"geosite:private", "Локальные и внутренние сети"},
    {"geoip:private", "Локальные и внутренние сети"},
    {"geoip:direct", "Адреса России и Беларуси, кроме заблокированных и зарубежных CDN"},
    {"geoip:whitelist", "Белый список адресов России"},
};

QWidget* entryRow(const QString& entry)
{
    auto* name = label(entry, type::kLabel)->selectable();
    if (!kDescriptions.contains(entry))
        return name;

    auto* about = label([entry] { return geoEntryDescription(entry); }, type::kCaption);
    auto* line = column(0, {name, about});
    onResize(line, [=](QSize size) {
        const bool sideBySide = size.width() >= 400;
        name->setFixedWidth(sideBySide ? 200 : size.width());
        expanded(about, sideBySide ? 1 : 0);
        line->setFlex(sideBySide ? Flex{Flex::Direction::row, 8, Align::center} : Flex{});
    });
    return line;
}

}  // namespace

QString geoEntryDescription(const QString& entry)
{
    return i18n::tr(kDescriptions.value(entry, ""));
}

void showGeoPresetsSheet(const GeoCatalog& catalog)
{
    const TextStyle note = type::kLabel.weighted(400).muted();
    auto* entries = column(8);
    for (const QString& entry : geoCatalogEntries(catalog))
        entries->add(entryRow(entry));

    auto* body = column(
        10,
        {label("Готовые списки сайтов (geosite) и адресов (geoip). Впишите запись в своё правило: geosite — в правило "
               "«Домен», geoip — в правило «IP». Списки обновляются вместе с приложением."_tr,
               note),
         label("Списки адресов (geoip) полностью работают в режиме «Весь трафик»."_tr, note), divider(), entries,
         divider(), label("Списки: domain-list-community (github.com/v2fly)"_tr, type::kCaption)});
    auto* sheet = new SheetFrame("Записи из геофайлов"_tr, 760);
    sheet->setBody(scrolling(body->pad(20, 8, 20, 20)));
    sheet->open();
}

}  // namespace kivo::ui
