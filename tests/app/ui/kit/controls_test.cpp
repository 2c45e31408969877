/*
 * Checks the kit's single controls: texts, buttons, choices, text fields, line breaking and the QR
 * code. A test puts widgets into the driver's window, acts on them by name or shown text, and
 * reads back texts, pixels, focus or the `taps` counted by counting(). The two line-breaking tests
 * need no window and ask a label for its lines at a given width.
 */
#include "app/core/i18n.h"
#include "tests/app/ui/kit/kit_test.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace kivo::ui {
namespace {

using Controls = KitTest;

TEST_F(Controls, BoundTextsFollowTheLanguageAndOutsideTextStaysLiteral)
{
    // The translated label and the button given a function are worked out again after a language
    // change. Plain strings stay as they are: `<b>` is not taken as markup, nor `&` as a shortcut
    // mark.
    ui.show(column(0, {label("Отмена"_tr), textButton([] { return i18n::tr("Закрыть") + "!"; }, {}),
                       label("<b>A&B</b>"), filledButton("<b>A&B</b>", {})}));
    i18n::setUiLanguage(i18n::Language::en);
    EXPECT_EQ(ui.texts(), QStringList({"Cancel", "Close!", "<b>A&B</b>", "<b>A&B</b>"}));
}

TEST_F(Controls, EveryWeightHasDigitsOfOneWidth)
{
    for (const int weight : {400, 500, 600, 700}) {
        const TextStyle style = type::kDisplay.weighted(weight);
        // Both texts have six digits and two colons, so equal widths mean a 1 is as wide as a 0.
        // Otherwise a running time would shift as it counts.
        EXPECT_EQ(style.widthOf("11:11:17"), style.widthOf("04:08:00")) << weight;
    }
    // Guards against a weight that has no effect, which the loop above would not notice.
    EXPECT_GT(type::kBody.bold().widthOf("Подключение"), type::kBody.widthOf("Подключение"));
}

TEST_F(Controls, OnlyKnownCountryCodesNameAFlagFile)
{
    EXPECT_FALSE(scaledPicture(flagPath("DE"), {26, 19}, 1.5).isNull());
    // Empty, too short, a path leading out of the flags, and a code of the right length with no
    // flag: each gives an empty path.
    for (const char* code : {"", "d", "../logo", "qq"})
        EXPECT_EQ(flagPath(code), "") << code;
}

TEST_F(Controls, AButtonFiresByMouseAndKeyUnlessBusyOrDisabled)
{
    Button* button = filledButton("go", counting());
    ui.show(column(0, {button}));
    ui.click("go");
    ui.key(Qt::Key_Tab);
    ui.key(Qt::Key_Return);
    ui.key(Qt::Key_Space);
    // One tap each from the click, Return and Space.
    EXPECT_EQ(taps, 3);

    button->setBusy(true);
    ui.click("go");
    ui.key(Qt::Key_Return);
    button->setBusy(false);
    button->setEnabled(false);
    ui.click("go");
    // Still 3: a busy button ignores click and Return, and a disabled one ignores the click.
    EXPECT_EQ(taps, 3);
}

TEST_F(Controls, AChipThatCutsItsLabelKeepsItsInsets)
{
    // The label is far too long for 120 pixels, so the chip has to cut it.
    auto* chip = new ChipButton(color::kError, Icon::refresh, "Повторить загрузку 10.20.30 ещё раз", {});
    ui.show(column(0, {withWidth(chip, 120)})->align(Align::start));
    const QImage image = ui.window().grab(QRect(chip->mapTo(&ui.window(), QPoint()), chip->size())).toImage();
    const double scale = image.devicePixelRatio();
    // A point just inside the left edge at half height gives the fill's red, which the inset is
    // compared with. Text or icon running into the inset would move red by 16 or more.
    const int fill = image.pixelColor(int(2 * scale), image.height() / 2).red();
    for (int x = int(2 * scale); x < int(12 * scale); ++x)  // Between the border and the icon, only the fill.
        for (int y = image.height() / 4; y < 3 * image.height() / 4; ++y)
            ASSERT_LT(std::abs(image.pixelColor(x, y).red() - fill), 16) << x << ", " << y;
}

TEST_F(Controls, ChoicesShowOnlyWhatTheyAreGiven)
{
    QList<int> asked;
    Switch* toggle = named(compactSwitch(false, [&](bool on) { asked.append(on); }), "switch");
    auto* choice = new SegmentedChoice<int>({{7, "seven"}, {9, "nine"}}, 7, [&](int value) { asked.append(value); });
    ui.show(column(0, {toggle, choice}));

    for (const char* name : {"switch", "seven", "nine"})
        ui.click(name);
    // The switch asks for on, which is stored as 1; "seven" is already chosen and asks for
    // nothing; "nine" asks for 9.
    EXPECT_EQ(asked, QList({1, 9}));
    // Nobody passed the new values back, so both still show the old ones: the owner decides, and
    // the control only asks.
    EXPECT_FALSE(toggle->value());
    EXPECT_EQ(choice->index(), 0);
}

TEST_F(Controls, AShowOnlyCheckBoxPassesClicksToItsRow)
{
    ui.show(column(0, {tappable(row(8, {named(new CheckBox(false), "box"), label("option")}), counting())}));
    ui.click("box");
    ui.click("option");
    EXPECT_EQ(taps, 2);
}

TEST_F(Controls, ASettingsRowOpensItsHelpFromTheSubtitleEvenWhenInactive)
{
    auto* row = new SettingsRow({.title = "Mode", .subtitle = "more", .helpText = "the help", .onTap = counting()});
    ui.show(column(0, {row}));
    ui.click("Mode");
    row->setActive(false);
    ui.click("Mode");
    // The second click fell on an inactive row, so just the first one counts.
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(ui.shows("the help"));

    ui.click("hint Mode");
    EXPECT_TRUE(ui.shows("the help"));
}

TEST_F(Controls, OnlyTheLinkOfALabelIsTappable)
{
    Label* text = label("No account? Sign up")->link("Sign up", counting());
    ui.show(column(0, {text}));
    // The three points are on the plain words, on the link at the end of the text, and in the
    // empty space to the right of it. Only the middle one may count.
    for (const int x : {10, preferredWidth(text) - 10, text->width() - 10})
        ui.clickAt(text->mapTo(&ui.window(), QPoint(x, 8)));
    EXPECT_EQ(taps, 1);
}

TEST_F(Controls, AParagraphEndsWithTwoWordsWhereTheLineBeforeHasRoomToGive)
{
    // Room for exactly three short words, with two pixels to spare.
    const int width = type::kBody.widthOf("aaa bbb ccc") + 2;
    QString longWord = "d";
    // Grows the word for as long as it still fits, so it fills a line and nothing can stand beside
    // it.
    while (type::kBody.widthOf(longWord + "d") < width)
        longWord += "d";
    // In the first case filling each line in turn would leave "ddd" alone on the last one, so
    // "ccc" moves down to join it.
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {"aaa bbb ccc ddd", {"aaa bbb", "ccc ddd"}},
        {"aaa bbb ccc ddd\naaa bbb ccc ddd", {"aaa bbb", "ccc ddd", "aaa bbb", "ccc ddd"}},
        {"aaa bbb ccc " + longWord, {"aaa bbb ccc", longWord}},  // No room beside the last word.
        {"aaa bbb ccc", {"aaa bbb", "ccc"}},                     // The line before would keep one word.
        {"aaa bbb ccc — ddd", {"aaa bbb", "ccc — ddd"}},         // A dash does not start a line.
        {"aaa bbb +7 ddd eee", {"aaa bbb", "+7 ddd eee"}},       // A number stays with its word,
        {"aaa bbb a ddd eee", {"aaa bbb", "a ddd eee"}},         // and a one-letter word with the next,
        {"ааа ббб не ддд ггг", {"ааа ббб", "не ддд ггг"}},       // as does a Russian word of two.
    };
    for (const auto& [text, lines] : cases) {
        // The label has no parent that would delete it, so the pointer owns it.
        const std::unique_ptr<Label> shown(label(text));
        // At the full width "aaa bbb ccc" would fit on one line, so this case gets room for just
        // two words.
        EXPECT_EQ(shown->linesAt(text == "aaa bbb ccc" ? type::kBody.widthOf("aaa bbb") + 2 : width), lines)
            << text.toStdString();
    }
}

TEST_F(Controls, WordsKeptTogetherThatOutgrowALineBreakAtTheirBlanksNotInsideAWord)
{
    for (const QString text : {"Осталось 149 ГБ из 200 ГБ", "Максимум за 1 день, 12.06", "in 58 s on 12 a b c d"}) {
        const std::unique_ptr<Label> shown(label(text));
        int widest = 0;
        for (const QString& word : text.split(' '))
            widest = std::max(widest, type::kBody.widthOf(word));
        // Tries widths from the widest single word up to just below the whole text. A break inside
        // a word would show, because joining "Оста" and "лось" with a blank does not give
        // "Осталось".
        for (int width = widest + 2; width < type::kBody.widthOf(text); width += 4) {
            EXPECT_EQ(shown->linesAt(width).join(' '), text) << width;
        }
    }
}

TEST_F(Controls, ASelectableLabelCopiesWhatWasDraggedOver)
{
    ui.show(column(0, {label("geosite:example")->selectable()}));
    // Starts right after "geosite:" and ends well past the text, so the selection runs to the end
    // of the label.
    ui.drag({type::kBody.widthOf("geosite:"), 8}, {300, 8});
    ui.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "example");
}

TEST_F(Controls, APasswordFieldMasksSubmitsOnceAndKeepsTheFocusAcrossABusySpell)
{
    auto* field = named(new TextField({.helper = "helper", .autofocus = true, .onSubmit = counting()}), "field");
    // The second button can take the focus and counts as well: if the focus slid over to it while
    // the field is disabled, Return would raise `taps` to 2.
    ui.show(column(0, {field->password(), filledButton("other", counting())}));
    ui.type("пароль");
    ui.key(Qt::Key_Return);
    EXPECT_EQ(ui.texts(field), QStringList({"••••••", "helper"}));

    // Qt takes the focus away from a widget that is disabled, so the field has to get it back when
    // it is enabled again.
    field->setEnabled(false);
    ui.key(Qt::Key_Return);
    field->setEnabled(true);
    field->setError("wrong");
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(ui.focused(), "field");

    ui.click("reveal password");
    // The error takes the helper's place and does not stand beside it.
    EXPECT_EQ(ui.texts(field), QStringList({"пароль", "wrong"}));
}

TEST_F(Controls, TheFieldsMenuActsOnItsSelection)
{
    auto* field = named(new TextField({}), "field");
    ui.show(column(0, {field}));
    ui.fill("field", "some text");
    ui.key(Qt::Key_A, Qt::ControlModifier);
    // The right click must leave the selection alone, or cut would have nothing to take.
    ui.rightClick("field");
    ui.click("menu cut");
    EXPECT_EQ(field->text(), "");
    ui.rightClick("field");
    ui.click("menu paste");
    EXPECT_EQ(field->text(), "some text");
}

TEST_F(Controls, TheRefreshButtonWaitsOutItsCooldown)
{
    auto* button = named(new RefreshButton("refresh", counting()), "button");
    ui.show(column(0, {button}));
    button->setState(true, {});
    ui.click("button");
    // The cooldown ends at 3.2 s: the click at 3.1 s is ignored and the one at 3.3 s counts.
    button->setState(false, now() + 3200ms);
    ui.advance(3100ms);
    ui.click("button");
    EXPECT_EQ(taps, 0);
    ui.advance(200ms);
    ui.click("button");
    EXPECT_EQ(taps, 1);
}

TEST_F(Controls, AnIndependentReaderDecodesTheQrCode)
{
    const QString link = "https://example.com/invite/ABCD-EFGH?from=desktop";
    ui.show(centered(new QrView(link, 148)));
    // Deletes its files when it goes out of scope, so it must outlive the reader.
    const QTemporaryDir folder;
    ASSERT_TRUE(ui.window().grab().save(folder.filePath("qr.png")));

    QProcess reader;
    reader.start("zbarimg", {"--raw", "--quiet", "--nodbus", folder.filePath("qr.png")});
    // Also false when the program could not be started, so a missing zbarimg fails here and not as
    // an empty text below.
    ASSERT_TRUE(reader.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), link);
}

}  // namespace
}  // namespace kivo::ui
