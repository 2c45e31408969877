/*
 * Prepares the surroundings of the settings pages for tests: geo data files in the core folder and
 * scripted output of tasklist and powershell. The base has already started the shell when the
 * constructor body adds these, so they serve what is read afterwards. A test may then set the
 * dialog's answer and open a page through the helpers, which sign in and click as a user does.
 */
#pragma once

#include "app/corecfg/geo_catalog.h"
#include "tests/fakes/corecfg/core_folder.h"
#include "tests/fakes/ui/main/test_window.h"

namespace kivo {

/// The window, with geo data, running programs and file dialogs around it.
struct TestSettings : TestWindow {
    TestSettings()
    {
        installSiteLists({{"youtube", {"domain:youtube.com"}}, {"category-ru", {"domain:ru"}}, {"news", {}}});
        writeFile(app.folders.core() + '/' + kGeoIpFile, geoIpData({{"private", {"10.0.0.0/8"}}, {"direct", {}}}));
        processes.install("tasklist", "\"Telegram.exe\",\"1\"\r\n\"steam.exe\",\"2\"\r\n\"Steam.exe\",\"3\"\r\n"
                                      "\"chrome.exe\",\"4\"\r\n\"explorer.exe\",\"5\"\r\n\"MsMpEng.exe\",\"6\"\r\n"
                                      "\"kivovpn.exe\",\"7\"\r\n\"Registry\",\"8\"\r\n");
        // One program answers three kinds of call, told apart by its arguments. The picked path is
        // read when the program runs, so a test can set it any time before the dialog opens.
        processes.install("powershell", [this](FakeProcesses::Run& run) {
            const QStringList& arguments = run.command.arguments;
            if (arguments.contains("-STA"))
                run.print(pickedInDialog.toUtf8() + "\r\n");
            else if (arguments.last().contains("KivoProc"))
                run.print("C:\\Windows\\explorer.exe\r\nD:\\Games\\Steam.exe\r\n");
            else
                run.print("0 Private\r\n");
            run.exit(0);
        });
    }

    void installSiteLists(const GeoLists& lists)
    {
        writeFile(app.folders.core() + '/' + kGeoSiteFile, geoSiteData(lists));
    }

    void openSettings()
    {
        // The window is blank until the start, and a click throws when its control is not shown,
        // so the widgets are settled before the tab is looked up.
        startSignedIn();
        ui.settle();
        ui.click("tab settings");
        ui.advance(1s);
    }

    void openSplitPage()
    {
        openSettings();
        ui.click("split tunneling");
    }

    /// Empty cancels the dialog.
    QString pickedInDialog;
};

}  // namespace kivo
