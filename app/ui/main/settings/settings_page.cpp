/*
 * Lays out the settings page: a fixed title row with the language menu, and below it a scrolling
 * column of cards. The helpers build the parts that belong to this page alone, while the
 * connection card, the updates section and the reset dialog come from elsewhere. Texts that depend
 * on the language or the settings are functions or are rewritten on a state change.
 */
#include "app/ui/main/settings/settings_page.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/settings/connection_rows.h"
#include "app/ui/main/settings/reset_dialog.h"
#include "app/ui/main/split/split_tunneling_page.h"
#include "app/ui/shared/update/updates_section.h"

namespace kivo::ui {
namespace {

QWidget* languageChoice(Settings& settings)
{
    using i18n::Language;
    const Text code = [] { return QString(i18n::uiLanguage() == Language::ru ? "RU" : "EN"); };
    // The button starts without an action because the two need each other: the menu is anchored to
    // the button, and the button's action opens the menu.
    auto* button = named(textButton(code, {}, Icon::translate)->compact(), "settings language");

    const auto item = [&settings](const char* id, const char* name, Language language) {
        // Worked out as the item is built, for both the mark and the handler, so that choosing the
        // language already in use changes nothing.
        const bool current = language == i18n::uiLanguage();
        const auto choose = [&settings, language, current] {
            if (!current)
                settings.setLanguage(language);
        };
        return PopupMenuItem{id, Icon::translate, name, choose, current};
    };
    auto* menu = new PopupMenu(button, [item] {
        return std::vector{item("lang ru", "Русский", Language::ru),  // not translated
                           item("lang en", "English", Language::en)};
    });
    button->setAction([menu] { menu->openBelowAnchor(); });
    return button;
}

// With three apps in the "only" mode and two rules this gives "Через VPN только программ — 3,
// своих правил — 2". The rules count even when the apps mode is off, and with neither part a
// general description takes their place.
QString splitSummaryText(const Preferences& settings)
{
    QStringList parts;
    if (settings.appsMode != AppsMode::off) {
        const bool only = settings.appsMode == AppsMode::only;
        parts << i18n::trArgs(only ? "через VPN только программ — {n}" : "мимо VPN программ — {n}",
                              {{"n", settings.excludedApps.size()}});
    }
    if (!settings.userRules.isEmpty())
        parts << i18n::trArgs("своих правил — {n}", {{"n", settings.userRules.size()}});
    if (parts.isEmpty())
        return i18n::tr("Какие сайты и программы идут через VPN, а какие — напрямую");

    // The replacement leaves the spaces after commas alone, so a line can still break between the
    // two parts but not before a number.
    const QString text = parts.join(", ").replace(" — ", "\u00A0—\u2060\u00A0");  // A number stays with its words.
    // There is at least one part here, which gives `first` and `sliced` a character to work on.
    return text.first(1).toUpper() + text.sliced(1);
}

QWidget* splitTunnelingCard(AppController& controller)
{
    auto* entry = new SettingsRow({.icon = Icon::callSplit,
                                   .title = "Раздельное туннелирование"_tr,
                                   .trailing = icon(Icon::chevronRight, 22, color::kAccent),
                                   .onTap = [&controller] { showSplitTunnelingPage(controller); },
                                   .boldTitle = true});
    keepFresh(entry, [entry, &controller] {
        entry->setNote(splitSummaryText(controller.settings));
    }).onChanged(controller.state);
    return named(rowsCard({named(entry, "split tunneling")}), "split tunneling card")
        ->on(surface::tinted(color::kAccent, 0.1, 0.55, radius::kCard));
}

QWidget* resetButton(AppController& controller)
{
    // A click handler cannot await, so the dialog and the reset run as a spawned task.
    auto* button = outlinedButton(
        "Сброс настроек приложения"_tr, [&controller] { spawn(confirmAndResetSettings(controller)); }, Icon::sync);
    return withTooltip(named(button->tint(color::kWarning), "reset settings"),
                       "Сбросить настройки к значениям по умолчанию"_tr);
}

}  // namespace

SettingsPage::SettingsPage(AppController& controller)
{
    // The title row and the sections share this limit, which keeps them in one column in a wide
    // window.
    constexpr int kWidth = 560;
    auto* title = label("Настройки"_tr, type::kHeadline)->lines(1);
    add(limited(kWidth, row(8, {expanded(title), languageChoice(controller.settings)})->pad(20, 12, 12, 8)));

    // The context tells the translator which sense of the word is meant, here the heading of a
    // section.
    const Text connection = [] { return i18n::trCtx("Подключение", "раздел"); };
    auto* sections = column(16, {splitTunnelingCard(controller), section(connection, connectionCard(controller)),
                                 section("Обновления"_tr, new UpdatesSection(controller.context, controller.updater)),
                                 resetButton(controller)});
    add(expanded(scrolling(limited(kWidth, sections->pad(16, 4, 16, 16)))));
}

}  // namespace kivo::ui
