#include "app/core/settings.h"

#include "app/base/log.h"
#include "app/core/settings_document.h"

namespace kivo {

Settings::Settings(Platform platform, const QString& file, AppState& state)
    : store_(platform, file), state_(state), systemLanguage_(i18n::systemLanguage(platform.system.localeName()))
{
    applyLanguage();
}

Task<> Settings::load()
{
    const Json document = co_await store_.load();
    SettingsReading reading = readSettingsDocument(document);
    logEach("settings: unreadable value, using defaults: ", reading.problems);
    logDroppedEntries(reading);

    static_cast<SettingsValues&>(*this) = std::move(reading.values);
    loaded_ = true;
    applyLanguage();
    if (selectedId != json::text(json::member(document, "selectedId")))
        save();  // Its old form holds the user id in the clear.
}

Task<> Settings::saveSettings()
{
    if (!loaded_)
        co_return;
    // The document holds the server list, which can make it megabytes long, so it is made aside; and in turn, so that
    // an older one never reaches the store after a newer one.
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-capturing-lambda-coroutines): the queue keeps the job until its task ends.
    const auto save = [this, values = SettingsValues(*this)]() -> Task<> {
        co_await store_.save(co_await runOnWorker([&] { return settingsDocument(values); }));
    };
    if (const auto failure = co_await failureOf(documents_.run(save))) {
        logLine("settings: save failed: " + failure->text());
        state_.setStatusMessage(i18n::trArgs("Не удалось сохранить настройки: {error}", {{"error", failure->text()}}));
        state_.notify();
    }
}

void Settings::setLanguage(i18n::Language chosen)
{
    i18n::setUiLanguage(chosen);
    set(&Settings::language, chosen);
}

void Settings::applySettings(Preferences preferences)
{
    static_cast<Preferences&>(*this) = std::move(preferences);
    applyLanguage();
}

void Settings::applyLanguage() const
{
    i18n::setUiLanguage(language.value_or(systemLanguage_));
}

}  // namespace kivo
