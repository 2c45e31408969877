#pragma once

#include "app/core/desktop.h"
#include "app/core/settings.h"

namespace kivo {

/// What nearly every part of the app stands on. Cheap to copy; all of it outlives those who hold it.
struct Context {
    Platform platform;
    const Folders& folders;
    AppState& state;
    Settings& settings;
    Desktop& desktop;
};

/// Owns what a Context refers to.
struct AppCore {
    explicit AppCore(Platform platform)
        : folders(platform.system),
          settings(platform, folders.data + "/settings.json", state),
          desktop(platform, folders, state),
          context{platform, folders, state, settings, desktop}
    {}

    const Folders folders;
    AppState state;
    Settings settings;
    Desktop desktop;
    const Context context;
};

}  // namespace kivo
