/*
 * Builds the entries of two context menus, waits for the choice and applies it by the entry's
 * string id. Both functions are coroutines that go on after the menu has answered, so the objects
 * passed by reference must live until then, while the block id and the server are held by value.
 */
#include "app/ui/main/servers/server_menus.h"

#include "app/ui/main/servers/block_moves.h"

namespace kivo::ui {
namespace {

// Both the entries and the handling of the choice run through this table, so the two cannot drift
// apart.
const std::pair<ServerView, MenuEntry> kViews[] = {
    {ServerView::rows, menuEntry("view:rows", Icon::viewList, "Список"_tr)},
    {ServerView::tiles, menuEntry("view:tiles", Icon::gridView, "Крупные плитки"_tr)},
    {ServerView::compact, menuEntry("view:compact", Icon::apps, "Мелкие плитки"_tr)},
};

}  // namespace

Task<> showServerListMenu(Settings& settings, ServerOrder& order, QString blockId, QPoint position)
{
    std::vector<MenuEntry> entries;
    // The form in use keeps its id and label but shows a check mark for its icon.
    for (const auto& [view, entry] : kViews)
        entries.push_back(view == settings.serverView ? menuEntry(entry.id, Icon::check, entry.label) : entry);
    entries.emplace_back(moveBlockEntry(settings, blockId)).startsGroup = true;
    if (blockId == "all" && order.hasManualOrder())
        entries.push_back(menuEntry("reset", Icon::restartAlt, "Сортировка по умолчанию"_tr));

    const auto choice = co_await showContextMenu(position, entries);
    if (choice == "move")
        moveHomeBlock(settings, blockId);
    else if (choice == "reset")
        order.resetManualOrder();
    // A choice that matches no id leaves the settings as they are.
    for (const auto& [view, entry] : kViews) {
        if (choice == entry.id)
            settings.set(&Settings::serverView, view);
    }
}

Task<> showServerMenu(Servers& servers, ServerEntry server, QPoint position)
{
    // One id serves both directions, since the choice is applied by a toggle; only the icon and
    // the label differ. A hidden server is offered no ping.
    const auto entries = servers.order.isHidden(server)
                             ? std::vector{menuEntry("hidden", Icon::visibility, "Вернуть в список"_tr)}
                             : std::vector{menuEntry("hidden", Icon::visibilityOff, "Скрыть локацию"_tr),
                                           menuEntry("ping", Icon::networkCheck, "Пинг"_tr)};

    const auto choice = co_await showContextMenu(position, entries);
    if (choice == "hidden")
        servers.order.toggleHidden(server);
    else if (choice == "ping")
        servers.latency.measureOneServer(server);
}

}  // namespace kivo::ui
