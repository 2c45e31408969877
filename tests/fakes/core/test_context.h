#pragma once

#include "app/core/context.h"
#include "app/core/settings_document.h"
#include "tests/fakes/platform/fake_platform.h"

namespace kivo {

/// A fake computer with the app's core on it: default settings, loaded, in Russian. Fixtures derive from it and hand
/// `context` to what they test.
struct TestContext : FakePlatform, AppCore {
    TestContext() : AppCore(platform)
    {
        clock.await(settings.load());
        state.markSettingsLoaded();
    }

    /// What the next run would read, once the saves under way have ended.
    SettingsValues storedSettings()
    {
        clock.settle();
        SettingsStore store(platform, folders.data + "/settings.json");
        return readSettingsDocument(clock.await(store.load())).values;
    }
};

}  // namespace kivo
