/*
 * Lets the user tick running programs in a dialog, and provides the icon view that program rows
 * use. The dialog opens at once, and load fills it when the listing ends, leaving out programs
 * already chosen. The search text, the state of the system section and the ticks live in the
 * dialog; refresh derives the filtered lists, the header and the visible page from them. The two
 * lists keep no ticks of their own but ask the dialog through callbacks, so a tick outlasts
 * filtering and scrolling.
 */
#include "app/ui/main/split/program_picker.h"

#include "app/base/log.h"
#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"

#include <QPixmapCache>
#include <QSet>

#include <algorithm>
#include <vector>

namespace kivo::ui {
namespace {

/// A program to tick, in a row that shows one program after another as the list scrolls.
class ProgramCheck : public Tappable {
public:
    ProgramCheck(ProgramIcons& icons, std::function<bool(const QString&)> toggle)
        : icon_(new ProgramIconView(icons)), name_(label({})->lines(1))
    {
        setOnlyChild(this, row(10, {box_, icon_, expanded(name_)})->pad(8, 5));
        // program_ is read at the tap, since the row may by then show another program. The box
        // takes the state that toggle returns instead of flipping itself, so it follows the
        // selection.
        setAction([this, toggle] { box_->setValue(toggle(program_)); });
    }

    void showProgram(const QString& program, bool ticked)
    {
        const bool another = std::exchange(program_, program) != program;
        name_->setText(program);
        icon_->setProgram(program);
        box_->setValue(ticked, !another);  // A row that now shows another program does not tick itself.
    }

private:
    QString program_;
    CheckBox* const box_ = new CheckBox(false);
    ProgramIconView* icon_;
    Label* name_;
};

/// The programs of one of the two lists that match the search, made where they are seen. A program keeps its row for
/// as long as it matches.
class ProgramChecks : public WindowedColumn {
public:
    ProgramChecks(ProgramIcons& icons, std::function<bool(const QString&)> ticked,
                  std::function<bool(const QString&)> toggle)
        : WindowedColumn(0),
          icons_(icons),
          ticked_(std::move(ticked)),
          toggle_(std::move(toggle)),
          measure_(new ProgramCheck(icons, {}))
    {
        measure_->showProgram({}, false);
        measure_->setParent(this);
        measure_->hide();
    }

    void setPrograms(QStringList programs)
    {
        programs_ = std::move(programs);
        // The places in shown_ belong to the old list. No program shows until filter is called,
        // which load does through refresh.
        shown_.clear();
        changed();
    }

    /// Shows those whose name holds `query`, in their order.
    void filter(const QString& query)
    {
        std::vector<qsizetype> shown;
        // For Chrome.exe, Steam.exe and steamwebhelper.exe, the query "steam" gives the places 1
        // and 2, hence the ids 2 and 3. An empty query matches every program.
        for (qsizetype index = 0; index < programs_.size(); ++index) {
            if (programs_[index].contains(query, Qt::CaseInsensitive))
                shown.push_back(index);
        }
        if (shown != shown_) {
            shown_ = std::move(shown);
            changed();
        }
    }

    qsizetype shownCount() const { return qsizetype(shown_.size()); }

private:
    qsizetype rowCount() const override { return shownCount(); }
    // A program's id is its place in the whole list, so the ids grow along the rows whatever the search.
    Id idAt(qsizetype index) const override { return Id(shown_[index]) + 1; }
    qsizetype indexOf(Id id) const override
    {
        // With the places 1 and 2 shown, id 1 looks for place 0, lands on place 1 and gives -1, as
        // that place has id 2.
        const auto found = std::ranges::lower_bound(shown_, qsizetype(id) - 1);
        return found == shown_.end() || Id(*found) + 1 != id ? -1 : found - shown_.begin();
    }
    int heightAt(qsizetype /*index*/, int width) const override
    {
        if (height_.first != width)
            height_ = {width, heightFor(measure_, width)};
        return height_.second;
    }

    QWidget* makeRow(qsizetype index) override
    {
        auto* check = new ProgramCheck(icons_, toggle_);
        bindRow(check, index);
        return check;
    }

    void bindRow(QWidget* row, qsizetype index) override
    {
        const QString& program = programs_[shown_[index]];
        static_cast<ProgramCheck*>(row)->showProgram(program, ticked_(program));
    }

    ProgramIcons& icons_;
    std::function<bool(const QString&)> ticked_;
    std::function<bool(const QString&)> toggle_;
    QStringList programs_;
    std::vector<qsizetype> shown_;  ///< The places in `programs_` of those that match.
    ProgramCheck* measure_;
    mutable std::pair<int, int> height_{-1, 0};  ///< At a width.
};

class RunningProgramsPicker : public DialogSheet {
public:
    RunningProgramsPicker(Task<RunningPrograms> running, ProgramIcons& icons, const QStringList& alreadyChosen)
        : DialogSheet("Запущенные программы"_tr, true),
          userChecks_(checks(icons)),
          systemChecks_(checks(icons)),
          headerText_(label({}, type::kLabel.muted())),
          headerArrow_(icon(Icon::expandMore, 20, color::kMuted)),
          header_(named(tappable(row(8, {expanded(headerText_), headerArrow_})->pad(12, 10),
                                 [this] {
                                     // During a search the system list is open anyway, so a tap
                                     // leaves the remembered state alone.
                                     if (query_.isEmpty())
                                         systemExpanded_ = !systemExpanded_;
                                     refresh();
                                 }),
                        "picker system")),
          body_(new Stack({centered(new Spinner), centered(label("Ничего не найдено"_tr, type::kBody.muted())),
                           column(0, {expanded(scrolling(column(0, {userChecks_, header_, systemChecks_})->pad(4)))})
                               ->pad(1)
                               ->on(surface::kPanel)})),
          add_(named(filledButton("Добавить"_tr, [this] { finish(selection_); }), "picker add"))
    {
        auto* search = new TextField(
            {.hint = "Поиск"_tr, .icon = Icon::search, .autofocus = true, .onEdited = [this](const QString& text) {
                 // Blanks alone do not count as a search. Text typed before the listing has come
                 // is kept here and applied by the refresh at the end of load.
                 query_ = text.trimmed();
                 refresh();
             }});
        setContent(column(8, {named(search, "picker search"), expanded(body_)}));
        setButtons({textButton("Отмена"_tr, [this] { finish(); }), add_});
        add_->setEnabled(false);

        icons.refreshProgramIcons();
        spawn(load(std::move(running), alreadyChosen));
    }

private:
    // The order is that of the pages given to body_, as refresh passes these values to setCurrent.
    enum Body { loading, nothing, programs };

    ProgramChecks* checks(ProgramIcons& icons)
    {
        return new ProgramChecks(
            icons, [this](const QString& program) { return selection_.contains(program); },
            [this](const QString& program) { return toggle(program); });
    }

    // The names are taken by value, because the coroutine still needs them after it has been
    // suspended and the constructor has returned.
    Task<> load(Task<RunningPrograms> listing, QStringList alreadyChosen)
    {
        RunningPrograms running;
        try {
            running = co_await whileAlive(this, std::move(listing));
        } catch (const std::exception& error) {
            logLine("apps: running list failed: " + errorText(error));  // Shown as two empty lists.
        }
        QSet<QString> chosen;
        for (const QString& name : alreadyChosen)
            chosen.insert(name.toLower());
        // Names are compared in lower case, so a chosen chrome.exe also leaves out Chrome.exe.
        const auto offered = [&chosen](QStringList names) {
            names.removeIf([&chosen](const QString& name) { return chosen.contains(name.toLower()); });
            return names;
        };
        userChecks_->setPrograms(offered(running.user));
        systemChecks_->setPrograms(offered(running.system));
        listed_ = true;
        refresh();
    }

    bool toggle(const QString& name)
    {
        // removeOne gives false for a program that was not ticked, which is then appended. Ticking
        // A and B, then unticking and ticking A again, gives B, A.
        const bool ticked = !selection_.removeOne(name);
        if (ticked)
            selection_.append(name);
        add_->setEnabled(!selection_.isEmpty());
        return ticked;
    }

    void refresh()
    {
        if (!listed_)
            return;
        // A search opens the system section without touching systemExpanded_, so clearing the text
        // brings back the earlier state.
        const bool open = systemExpanded_ || !query_.isEmpty();
        userChecks_->filter(query_);
        systemChecks_->filter(query_);
        // The system list is filtered even while closed, because the header shows its count and
        // stays as the way to open it when no user program matches.
        const qsizetype users = userChecks_->shownCount(), systems = systemChecks_->shownCount();
        setShown(systemChecks_, open);
        setShown(header_, systems > 0);
        headerText_->setText(
            [systems] { return i18n::tr("Системные и служебные") + " · " + QString::number(systems); });
        headerArrow_->setIcon(open ? Icon::expandLess : Icon::expandMore);
        body_->setCurrent(users + systems > 0 ? programs : nothing);
    }

    QStringList selection_;
    QString query_;
    bool systemExpanded_ = false;
    bool listed_ = false;

    // These are initialized in the order declared, which matters: header_ uses the text and the
    // arrow, and body_ uses both lists and the header.
    ProgramChecks* userChecks_;
    ProgramChecks* systemChecks_;
    Label* headerText_;
    IconView* headerArrow_;
    Tappable* header_;
    Stack* body_;
    Button* add_;
};

}  // namespace

ProgramIconView::ProgramIconView(ProgramIcons& icons, int size) : PictureView({size, size}, Icon::apps), icons_(icons)
{
    QObject::connect(&icons, &ProgramIcons::changed, this, [this] {
        // This empties the application's whole pixmap cache. It has to come before setFile, so
        // that an unchanged path cannot bring back the old picture.
        QPixmapCache::clear();  // A picked program's icon replaces its file.
        setFile(icons_.programIconFile(program_));
        update();
    });
}

void ProgramIconView::setProgram(const QString& program)
{
    program_ = program;
    setFile(icons_.programIconFile(program));
}

QWidget* programIcon(ProgramIcons& icons, const QString& program, int size)
{
    auto* view = new ProgramIconView(icons, size);
    view->setProgram(program);
    return view;
}

Task<std::optional<QStringList>> pickRunningPrograms(Task<RunningPrograms> running, ProgramIcons& icons,
                                                     QStringList alreadyChosen)
{
    // The icon views keep a reference to icons, so it must outlive the dialog. Cancelling finishes
    // without a list, while the add button is enabled only with at least one program ticked.
    return showDialog<QStringList>(new RunningProgramsPicker(std::move(running), icons, alreadyChosen));
}

}  // namespace kivo::ui
