/*
 * Builds the split-tunnelling page and runs its saving, leaving, importing and exporting. Edits
 * gather in a draft, with the rules held by the rule list until they are pulled back in. Saving
 * checks the draft against the geo catalogue, and either shows the error on the page or applies
 * the choices and closes it. Leaving with unsaved changes asks first, and a successful import
 * reloads the draft from the settings.
 */
#include "app/ui/main/split/split_tunneling_page.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/split/geo_presets_sheet.h"
#include "app/ui/main/split/program_sections.h"
#include "app/ui/main/split/route_check_dialog.h"
#include "app/ui/main/split/rule_controls.h"
#include "app/ui/main/split/rule_list.h"
#include "app/ui/main/split/split_settings_files.h"

namespace kivo::ui {
namespace {

// What the user chose to do with unsaved edits. Cancelling is no value here: the dialog then
// finishes without one, and the page stays open.
enum class Leaving { drop, save };

Task<std::optional<Leaving>> askAboutChanges()
{
    auto* dialog = new AlertDialog("Сохранить изменения?"_tr, Text());
    dialog->setButtons(
        {named(textButton("Не сохранять"_tr, [dialog] { dialog->finish(Leaving::drop); }), "leave drop"),
         textButton("Отмена"_tr, [dialog] { dialog->finish(); }),
         named(filledButton("Сохранить"_tr, [dialog] { dialog->finish(Leaving::save); }), "leave save")});
    dialog->setDefaultAction([dialog] { dialog->finish(Leaving::save); });  // Only the user's own leaving asks it.
    return showDialog<Leaving>(dialog);
}

class SplitTunnelingPage : public SheetFrame {
public:
    // `draft_` is declared before `programs_`, so it already exists when it is handed over here.
    // The callback given to the rule list clears the error, which may no longer hold once the
    // rules change.
    explicit SplitTunnelingPage(AppController& controller)
        : SheetFrame("Раздельное туннелирование"_tr, 760),
          controller_(controller),
          programs_(new ProgramSections(controller, draft_)),
          rules_(new RuleListView(controller, [this] { showError({}); })),
          error_(new FoldedText(
              named(label({}, type::kLabel.weighted(500).in(color::kError))->selectable(), "split error"), 3,
              color::kError, {10, 0, 0, 0}))
    {
        // It can name every list of the geo data: whole, it scrolls within a third of the window, and its "Свернуть"
        // stays below, in reach however far it is scrolled.
        auto* errorText = scrolling(padded({2, 8, 12, 4}, error_));
        errorText->setMaximumHeight(160);
        auto* fold = padded({2, 0, 12, 4}, aligned(error_->moreButton(), Align::start));  // Lined up with the text.
        // Has to be set before `loadSplitState()` runs below, because `showError` shows or hides
        // this widget.
        errorArea_ =
            padded({16, 8, 16, 12}, column(0, {errorText, fold})->on(surface::tinted(color::kError, 0.08, 0.35)));
        auto* sections = column(20, {programs_, makeRulesSection(), makeFilesSection()})->pad(16, 4, 16, 20);
        setBody(column(0, {expanded(scrolling(sections)), errorArea_}));
        setActions({named(textButton("Сохранить"_tr, [this] { spawn(saveSplitSettings()); }), "save exclusions")});
        // Closing goes through the question about unsaved changes instead of finishing the page at
        // once.
        setCloseAction([this] { spawn(leaveSplitPage()); });
        setTooltip(findChild<QWidget*>("sheet close"), "Назад"_tr);
        loadSplitState();
    }

private:
    QWidget* makeRulesSection()
    {
        const Text about =
            "Проверяются первыми, сверху вниз, и работают в любом режиме и с любыми серверами. Правилу "
            "«Через VPN» можно выбрать свой сервер: сайт пойдёт через него, какой бы сервер ни был выбран "
            "на главном экране. Если такого сервера в подписке больше нет, сайт идёт через основной."_tr;
        // The flag is worked out at each click, so the dialog is told of edits made since the page
        // was opened.
        const auto checkRoute = [this] { showRouteCheckDialog(controller_, hasUnsavedChanges()); };
        // Where the three do not fit in a row, the one that adds goes on its own above the two that look.
        auto* looks =
            row(8, {expanded(named(outlinedButton("Проверка маршрута"_tr, checkRoute, Icon::altRoute), "check route")),
                    expanded(outlinedButton("Геофайлы"_tr, [this] { spawn(showGeoLists()); }, Icon::listAlt))});
        auto* buttons = wrap(8, {growing(named(tonalButton(
                                                   "Добавить правило"_tr, [this] { spawn(addRule()); }, Icon::add),
                                               "add rule")),
                                 growing(looks)});
        return section("Свои правила"_tr, column(10, {rules_, buttons}), about);
    }

    QWidget* makeFilesSection()
    {
        auto* out = outlinedButton("Экспорт"_tr, [this] { exportSaved(); }, Icon::upload);
        auto* in = outlinedButton("Импорт"_tr, [this] { spawn(importAndReload()); }, Icon::download);
        return section("Экспорт и импорт"_tr,
                       row(8, {expanded(named(out, "export settings")), expanded(named(in, "import settings"))}));
    }

    void loadSplitState()
    {
        // Has to precede `reload()`, which is passed no data and relies on the draft being up to
        // date. The rule list is given its rules explicitly.
        draft_ = SplitDraft::of(controller_.settings);
        programs_->reload();
        rules_->setRules(draft_.userRules);
        // An error from an earlier attempt to save speaks of a draft that has just been replaced.
        showError({});
    }

    const SplitDraft& draft()
    {
        // The rule list owns the rules while they are edited, so `draft_.userRules` is out of date
        // between calls. Reading `draft_` directly would miss the latest edits to rules.
        draft_.userRules = rules_->rules();
        return draft_;
    }

    // Not const, since `draft()` writes the current rules into the member before the comparison.
    bool hasUnsavedChanges() { return draft().differsFrom(controller_.settings); }
    // Callers touch the page after waiting for this, hence `whileAlive`: the page may be closed in
    // the meantime.
    Task<GeoCatalog> geoCatalogue() const { return whileAlive(this, geoCatalogFor(controller_.folders.core())); }

    void showError(const QString& text)
    {
        // Passed as a function and not as a fixed string, so that the text can be produced again
        // in another language.
        error_->setText([text] { return i18n::retranslate(text); });
        // A new message starts folded, even if the user had unfolded the previous one.
        error_->setExpanded(false);
        setShown(errorArea_, !text.isEmpty());
    }

    Task<> saveSplitSettings()
    {
        // The catalogue is awaited before the draft is read, so edits made during the wait are
        // checked and saved too. Reading the draft first would lose them.
        const GeoCatalog catalog = co_await geoCatalogue();
        const auto outcome = draft().checked(catalog);
        // A refusal ends here with the page open and the draft as it was, so the user can correct
        // it and save again.
        if (const auto* error = std::get_if<QString>(&outcome))
            co_return showError(*error);

        const auto& choices = std::get<SplitChoices>(outcome);
        QStringList message{i18n::tr("Сохранено.")};
        // The two differ when `checked` switched the mode off for want of programs. Without this
        // line the user would not learn that the chosen mode was not kept.
        if (choices.appsMode != draft_.appsMode)
            message << i18n::tr("Режим для программ выключен: программы не выбраны.");
        if (controller_.connection.applySplitSettings(choices))
            message << i18n::tr("Переподключаемся, чтобы применить.");
        // By now the message is complete and held in a local list, so nothing of the page is
        // needed after it is finished.
        finish();
        showSnackMessage(message.join(u' '));
    }

    Task<> leaveSplitPage()
    {
        // Without changes nothing is asked and the page just closes. A cancelled dialog gives
        // null, which matches neither branch below, so the page stays.
        const auto leaving = hasUnsavedChanges() ? co_await whileAlive(this, askAboutChanges()) : Leaving::drop;
        if (leaving == Leaving::save)
            co_await saveSplitSettings();
        else if (leaving == Leaving::drop)
            finish();
    }

    Task<> addRule()
    {
        // Null means that no rule came out of the dialog, and the list stays as it is.
        if (const auto rule = co_await whileAlive(this, askForNewRule(controller_)))
            rules_->append(*rule);
    }

    Task<> showGeoLists() { showGeoPresetsSheet(co_await geoCatalogue()); }

    void exportSaved()
    {
        if (hasUnsavedChanges())
            showSnackMessage("Сначала сохраните изменения — в файл попадают сохранённые настройки."_tr);
        else
            spawn(exportSplitSettings(controller_.context));
    }

    Task<> importAndReload()
    {
        // The import changes the stored settings and not the draft, so the draft is read anew,
        // which replaces any unsaved edits. After a failed import the draft is kept.
        if (co_await whileAlive(this, importSplitSettings(controller_)))
            loadSplitState();
    }

    AppController& controller_;
    SplitDraft draft_;  ///< Its rules are edited in `rules_`: read it through `draft()`.
    ProgramSections* programs_;
    RuleListView* rules_;
    FoldedText* error_;
    QWidget* errorArea_;
};

}  // namespace

void showSplitTunnelingPage(AppController& controller)
{
    (new SplitTunnelingPage(controller))->open();
}

}  // namespace kivo::ui
