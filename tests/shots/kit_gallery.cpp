/*
 * Builds pages that hold the kit's controls in many states at once and has shoot() save pictures
 * of them. Small builder functions each return one group of widgets, and gallery() stacks the
 * groups into one scrolling column. One test shoots that column alone, the other opens a dialog,
 * menus and a sheet over it. The looks themselves are not compared with anything, so a changed
 * control still passes and has to be judged by eye.
 */
#include "app/ui/kit/kit.h"
#include "tests/shots/shoot.h"

#include <gtest/gtest.h>

namespace kivo::ui {
namespace {

// Shared by the buttons, because no picture here needs one of them pressed.
const Action kNothing = [] {};

QWidget* buttons()
{
    auto* busy = filledButton("Войти"_tr, kNothing);
    busy->setBusy(true);
    auto* disabled = filledButton("Сохранить"_tr, kNothing);
    disabled->setEnabled(false);
    auto* refresh = new RefreshButton("Список серверов и пинг"_tr, kNothing);
    // The moment 5 s ahead outlasts one shoot(), which advances 600 ms and then 300 ms for each of
    // its four pictures, 1.8 s in all.
    refresh->setState(false, now() + 5s);
    return wrap(8,
                {filledButton("Войти"_tr, kNothing, Icon::login), tonalButton("Повторить"_tr, kNothing),
                 outlinedButton("Экспорт"_tr, kNothing, Icon::upload), textButton("Отмена"_tr, kNothing), busy,
                 disabled, outlinedButton("Удалить"_tr, kNothing, Icon::deleteOutline)->tint(color::kError)->compact(),
                 iconButton(Icon::close, "Закрыть"_tr, kNothing), refresh, new RefreshButton({}, kNothing)});
}

QWidget* statuses()
{
    auto* pill = new ProgressPill(color::kAccent, Icon::download, "Загрузка…"_tr);
    pill->setProgress(0.426);
    auto* bar = new ProgressBar;
    bar->setProgress(0.7);
    // The error text looks like markup on purpose: a box that took it for rich text would show a
    // bold A&B instead of the tags. The flags likewise get codes in lower and upper case and an
    // empty one.
    return column(8, {row(6, {expanded(new ChipButton(color::kError, Icon::refresh, "Повторить"_tr, kNothing)),
                              new ChipButton(color::kAccent, Icon::openInNew, "Вручную"_tr, kNothing, true)}),
                      pill, bar, new Notice(color::kWarning, Icon::infoOutline, "Подписку придётся добавить заново"_tr),
                      new ErrorShakeBox("<b>A&B</b>: connection refused"),
                      row(10, {flag("de"), flag("NL"), flag("jp"), flag(""), new Badge("Бета"_tr, color::kSuccess),
                               new Spinner(20), expanded(new DottedStatusText("Отключение"_tr, type::kTitle))})});
}

QWidget* settings()
{
    using Choice = SegmentedChoice<bool>;
    // Each segment pairs a value with its label, and the argument after the list is the value
    // chosen at first, so false selects the first segment.
    auto* channel = new Choice({{false, "Стабильные"_tr}, {true, "Бета"_tr}}, false, [](bool) {});
    auto* inactive =
        new SettingsRow({.icon = Icon::shield, .title = "Kill switch", .trailing = compactSwitch(false, {})});
    inactive->setActive(false);
    return rowsCard({new SettingsRow({.icon = Icon::science,
                                      .title = "Версии"_tr,
                                      .subtitle = "Проверенные, как у всех"_tr,
                                      .trailing = channel,
                                      .wideTrailing = true}),
                     new SettingsRow({.icon = Icon::refresh,
                                      .title = "Проверить обновления"_tr,
                                      .subtitle = "Новые раньше всех, возможны ошибки"_tr,
                                      .trailing = compactSwitch(true, [](bool) {})}),
                     inactive});
}

QWidget* form()
{
    const Text question = "Нет аккаунта? Зарегистрироваться"_tr;
    // Cuts the clickable part out of the whole sentence: everything after the first "? ", here
    // "Зарегистрироваться". It calls question() anew each time because shoot() switches the
    // language while the page is open. A translation without "? " would give an empty link.
    const auto lastSentence = [question] { return question().section("? ", 1); };
    auto* password = (new TextField({.label = "Пароль"_tr, .icon = Icon::lockOutline}))->password();
    password->setText("secret words");
    password->setError("Не меньше 8 символов"_tr);
    return card(
        12,
        {new TextField({.label = "Почта"_tr, .hint = "name@example.com", .icon = Icon::mailOutline, .autofocus = true}),
         password, row(4, {new CheckBox(true), new CheckBox(false), new Radio(true), new Radio(false)}),
         label(question, type::kCaption)->link(lastSentence, kNothing)});
}

QWidget* gallery()
{
    auto* about =
        column(2, {label("0123456789", type::kDisplay), label("Статистика трафика"_tr, type::kHeadline),
                   label("Настройки будут сброшены к значениям по умолчанию."_tr, type::kBody.muted())->lines(1)});
    // The limit of 560 sits inside the scrolling area, so a wider window does not stretch the
    // controls.
    return scrolling(limited(
        560, column(12, {row(12, {logo(52), expanded(about), new QrView("https://example.com", 96)}),
                         new Tabs({"Дни"_tr, "Серверы"_tr}, 0, [](int) {}), buttons(), statuses(), settings(), form()})
                 ->pad(16)));
}

TEST(Shots, KitControls)
{
    // Declared before the gallery is built, since buttons() already reads now() for the refresh
    // button.
    FakeClock clock;
    UiDriver ui;
    ui.show(gallery());
    shoot(ui, "kit-controls", 1080);
}

TEST(Shots, KitLayers)
{
    FakeClock clock;
    UiDriver ui;
    // The page is kept because the popup menu and the tooltip below are both attached to it.
    QWidget* page = ui.show(gallery());

    // Spawned rather than awaited, so the test can go on and take the picture while the dialog is
    // open.
    spawn(showMessageDialog("Сбросить настройки?"_tr, "Настройки будут сброшены к значениям по умолчанию."_tr,
                            "Сбросить"_tr));
    shoot(ui, "kit-dialog");
    // Closes the dialog, so that it does not cover the menus in the next pictures.
    ui.key(Qt::Key_Escape);

    const auto items = [] {
        return std::vector<PopupMenuItem>{{"ru", Icon::translate, "Русский", {}, true},
                                          {"en", Icon::translate, "English"}};
    };
    (new PopupMenu(page, items, "Выберите удобный способ"_tr))->openAt({30, 120});
    // The menus open at separate points and the test closes none of them in between, so that one
    // set of pictures can show them all.
    spawn(showContextMenu({400, 300}, {menuEntry("hide", Icon::visibilityOff, "Скрыть локацию"_tr),
                                       menuEntry("ping", Icon::speed, "Пинг"_tr)}));
    spawn(showChoiceMenu({30, 420}, {{"direct", Icon::public_, "Без VPN"_tr},
                                     {"de", Icon::dns, "Frankfurt", true, "de"},
                                     {"other", Icon::dns, "<b>A&B</b>"}}));
    // The rectangle is the spot the tooltip belongs to: 40 by 40, at 180, 20.
    requestTooltip(page, {180, 20, 40, 40}, "Обновить можно, когда закончится отсчёт"_tr);
    shoot(ui, "kit-menus");

    auto* sheet = new DialogSheet("Вход на телевизоре"_tr);
    sheet->setContent(form());
    sheet->setButtons({textButton("Отмена"_tr, kNothing), filledButton("Проверить"_tr, kNothing)});
    sheet->open();
    // Comes after open(), so that the pictures show the message together with the sheet.
    showSnackMessage("Настройки сохранены в файл"_tr);
    shoot(ui, "kit-sheet");
}

}  // namespace
}  // namespace kivo::ui
