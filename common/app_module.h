#pragma once

/// The whole boundary between the runner (kivovpn.exe) and the app module (data\app.dll). It is plain C: nothing
/// allocated on one side is freed on the other, pointers are valid only during the call that carries them, and no
// exception crosses it. Every call is made on the runner's one thread.

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// The window channel's methods, with their arguments and replies.
#define KIVO_METHOD_FIT "fit"                      // To the runner.
#define KIVO_METHOD_AUTO_HEIGHT "autoHeight"       // To the runner.
#define KIVO_METHOD_SET_MAX_HEIGHT "setMaxHeight"  // To the runner: logical pixels, a real or an integer.
#define KIVO_METHOD_CLIENT_SIZE "clientSize"       // To the runner. Replies with a pair: physical pixels.
#define KIVO_METHOD_REFIT "refit"                  // To the runner.
#define KIVO_METHOD_LINK "link"                    // To the app: the text that a second instance handed over.
#define KIVO_METHOD_NOTE "note"                    // To the app: a text for the log.

typedef enum KivoValueKind { kKivoNone, kKivoInteger, kKivoReal, kKivoText, kKivoPair } KivoValueKind;

typedef struct KivoText {
    const char* utf8;  // Not terminated.
    size_t size;
} KivoText;

typedef struct KivoValue {
    KivoValueKind kind;
    union {
        int32_t integer;
        double real;
        KivoText text;
        int32_t pair[2];
    };
} KivoValue;

/// The runner's end of the window channel. `call` returns false for a method that it does not implement.
typedef struct KivoRunner {
    void* context;
    bool (*call)(void* context, const char* method, KivoValue argument, KivoValue* reply);
} KivoRunner;

typedef struct KivoProject {
    const wchar_t* dataFolder;  // A full path.
    const KivoText* arguments;  // The command line without the program.
    size_t argumentCount;
} KivoProject;

typedef struct KivoAppModule {
    /// Returns the view's HWND, a child that fills the client area of the HWND `window`, or null.
    void* (*createView)(const KivoProject* project, void* window, KivoRunner runner);
    /// Offers a message of the top-level window. Returns true, and sets `result`, when it needs no more handling.
    bool (*handleWindowMessage)(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result);
    /// The app's end of the window channel.
    void (*call)(const char* method, KivoValue argument);
    void (*redraw)(void);
    void (*reloadFonts)(void);
    /// Starts the app and runs the thread's message loop until WM_QUIT or until the app quits. Returns the exit code.
    int (*runMessageLoop)(void);
    void (*destroyView)(void);
} KivoAppModule;

/// The module's one export.
const KivoAppModule* KivoGetAppModule(void);

#ifdef __cplusplus
}
#endif
