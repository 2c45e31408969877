#pragma once

#include "app/servers/servers.h"

class QWidget;

// The two controls that refresh the server list. Both follow its state by themselves.
namespace kivo::ui {

/// The button of the first group's header.
QWidget* serverRefreshButton(Servers& servers, const AppState& state);
/// The card that stands in for an empty list.
QWidget* serverListPlaceholder(Servers& servers, const AppState& state);

}  // namespace kivo::ui
