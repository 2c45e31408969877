#pragma once

#include "app/base/sequencing.h"
#include "app/core/app_state.h"
#include "app/core/settings_store.h"
#include "app/core/settings_values.h"

namespace kivo {

/// The values of this run. Whoever changes one calls `save`. Nothing is written before the file has been read, so an
/// early quit cannot put defaults in its place.
class Settings : public SettingsValues {
public:
    Settings(Platform platform, const QString& file, AppState& state);

    /// Reads the file, aside. A value that cannot be read gets its default and a line in the log.
    Task<> load();

    /// Ends when the values, as they are now, are on the disk. Never fails: a failure becomes the status message.
    Task<> saveSettings();
    /// The same without waiting.
    void save() { spawn(saveSettings()); }

    /// Changes one value, saves and notifies. Gives false, and does nothing, when it has that value already.
    template <typename T, typename Owner>
    bool set(T Owner::* field, std::type_identity_t<T> value)
    {
        if (this->*field == value)
            return false;
        this->*field = std::move(value);
        save();
        state_.notify();
        return true;
    }

    /// The user's own choice, which from then on holds over the system's language.
    void setLanguage(i18n::Language chosen);
    /// Replaces all that a reset or an import covers. The caller saves and notifies.
    void applySettings(Preferences preferences);

    /// For sign-out: secrets that this Windows user cannot open are no longer written back.
    void forgetUndecryptable() { store_.forgetUndecryptable(); }

private:
    void applyLanguage() const;

    SettingsStore store_;
    SerialQueue documents_;
    AppState& state_;
    i18n::Language systemLanguage_;
    bool loaded_ = false;
};

}  // namespace kivo
