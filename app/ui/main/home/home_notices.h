#pragma once

#include "app/controller/app_controller.h"

class QWidget;

// What needs the user's attention on the home page. Each view keeps itself up to date and takes no space while it does
// not apply.
namespace kivo::ui {

// Under the status card.
QWidget* statusMessageBox(const AppController& app);
QWidget* bypassWarning(const AppController& app);
QWidget* serverSwitchNotice(const AppController& app);
QWidget* administratorPrompt(AppController& app);

// Above the servers.
QWidget* deviceLimitBanner(AppController& app);
QWidget* serverNotesCard(AppController& app);

}  // namespace kivo::ui
