/*
 * Builds the upper blocks of the page from one shared SplitDraft: three mode radios, then two
 * cards that pair a program list with buttons for adding to it. A chosen mode or an added program
 * is written to the draft first, and the widgets are updated afterwards. Both add buttons start a
 * coroutine that ends in addNames(), where the List value decides which part of the draft grows.
 * The constructor leaves the radios off, so reload() has to run before they show the draft's mode.
 */
#include "app/ui/main/split/program_sections.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/split/program_picker.h"

namespace kivo::ui {

ProgramSections::ProgramSections(AppController& controller, SplitDraft& draft)
    : Box(20),
      controller_(controller),
      draft_(draft),
      chosenRows_(new ProgramListView(controller, draft, List::chosen)),
      serverRows_(new ProgramListView(controller, draft, List::withServers))
{
    const Text about =
        "Эти программы ходят только через свой сервер или без VPN, остальные — через сервер, выбранный на "
        "главном экране. Правила сервиса и свои правила на них не действуют. Если сервер программы не "
        "отвечает или пропал из подписки, у неё не будет интернета — через другие серверы она не "
        "пойдёт."_tr;
    add(section("Программы"_tr, makeModeCard()));
    chosenSection_ = add(section("Выбранные программы"_tr, makeListCard(chosenRows_, List::chosen)));
    add(section("Сервер для программы"_tr, makeListCard(serverRows_, List::withServers), about));
    controller.programIcons.refreshProgramIcons();
}

void ProgramSections::reload()
{
    chosenRows_->reload();
    serverRows_->reload();
    showMode();
}

QWidget* ProgramSections::makeModeCard()
{
    // Besides building the line, this puts its radio into `radios_`, which showMode() goes
    // through. The handler copies `mode` because it runs after this call has returned.
    const auto choice = [this](AppsMode mode, Text title, Text subtitle) {
        auto* texts = column(1, {label(title, type::kBody.weighted(500)), label(subtitle, type::kCaption)});
        auto* content = row(10, {radios_[mode] = new Radio(false), expanded(texts)})->pad(10, 8);
        auto* line = tappable(content, [this, mode] {
            draft_.appsMode = mode;
            showMode();
        });
        return line->on({.radius = radius::kCard - 4});
    };
    return rowsCard({choice(AppsMode::off, "Всё через VPN"_tr, "Отдельных правил для программ нет"_tr),
                     choice(AppsMode::bypass, "Всё через VPN кроме этих программ:"_tr,
                            "Они идут в обход VPN, остальные — через VPN"_tr),
                     choice(AppsMode::only, "Через VPN только эти программы:"_tr,
                            "Все остальные программы подключаются напрямую"_tr)});
}

QWidget* ProgramSections::makeListCard(ProgramListView* rows, List list)
{
    // The lists need names that differ: the file button is "add file program" in one card and "add
    // file program server" in the other.
    const QString name = list == List::chosen ? "program" : "program server";
    auto* running = textButton("Добавить из запущенных…"_tr, [=, this] { spawn(addRunning(list)); }, Icon::playlistAdd);
    auto* file = textButton("Выбрать файл программы…"_tr, [=, this] { spawn(addFile(list)); }, Icon::folderOpen);
    fileButtons_.push_back(file);
    return rowsCard(
        {rows, wrap(0, {named(running, "add running " + name), named(file, "add file " + name)})->pad(4, 2)});
}

void ProgramSections::showMode()
{
    for (const auto& [mode, radio] : radios_)
        radio->setValue(mode == draft_.appsMode);
    // Hiding the section leaves the draft's list as it is, so the programs are still there when
    // another mode is chosen.
    setShown(chosenSection_, draft_.appsMode != AppsMode::off);
}

Task<> ProgramSections::addRunning(List list)
{
    const auto names = co_await whileAlive(this, pickRunningPrograms(listRunningPrograms(controller_.context.platform),
                                                                     controller_.programIcons, namesIn(list)));
    addNames(names.value_or(QStringList()), list);
}

Task<> ProgramSections::addFile(List list)
{
    // The file buttons of both cards are disabled while the dialog is open, so neither list can
    // open a second one.
    setFileDialogOpen(true);
    const auto name = co_await whileAlive(this, controller_.programIcons.pickProgramFile());
    setFileDialogOpen(false);
    if (name)
        addNames({*name}, list);
}

void ProgramSections::setFileDialogOpen(bool open)
{
    for (Button* button : fileButtons_) {
        button->setEnabled(!open);
        button->setLabel(open ? "Открываем окно выбора…"_tr : "Выбрать файл программы…"_tr);
    }
}

void ProgramSections::addNames(const QStringList& names, List list)
{
    // When defaultProgramServer() finds nothing, names for the second list are not added.
    // Otherwise they all get the same server key.
    if (list == List::chosen)
        draft_.addPrograms(names);
    else if (const auto server = defaultProgramServer())
        draft_.addProgramServers(names, *server);
    (list == List::chosen ? chosenRows_ : serverRows_)->showNew();
}

QStringList ProgramSections::namesIn(List list) const
{
    // One list serves both AppsMode::bypass and AppsMode::only, whatever its name says.
    if (list == List::chosen)
        return draft_.excludedApps;
    QStringList names;
    for (const auto& [program, server] : std::as_const(draft_.appServers))
        names.append(program);
    return names;
}

// Tries the selected server, then the connection's current one, then the first visible one. With
// neither of the first two and a visible order of A, B, the key is A's; nullopt means that no
// server is visible either.
std::optional<QString> ProgramSections::defaultProgramServer() const
{
    const Servers& servers = controller_.servers;
    for (const auto& server : {servers.choice.selectedServer(), controller_.connection.currentServer()}) {
        if (server)
            return server->serverKey();
    }
    const ServerList visible = servers.order.visibleServers();
    return visible.isEmpty() ? std::nullopt : std::optional(visible.first().serverKey());
}

}  // namespace kivo::ui
