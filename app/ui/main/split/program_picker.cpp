#include "app/ui/main/split/program_picker.h"

#include "app/base/log.h"
#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"

#include <QPixmapCache>

namespace kivo::ui {
namespace {

class RunningProgramsPicker : public DialogSheet {
public:
    RunningProgramsPicker(Task<RunningPrograms> running, ProgramIcons& icons, const QStringList& alreadyChosen)
        : DialogSheet("Запущенные программы"_tr, true),
          icons_(icons),
          list_(column(0)->pad(4)),
          body_(new Stack({centered(new Spinner), centered(label("Ничего не найдено"_tr, type::kBody.muted())),
                           column(0, {expanded(scrolling(list_))})->pad(1)->on(surface::kPanel)})),
          add_(named(filledButton("Добавить"_tr, [this] { finish(selection_); }), "picker add"))
    {
        auto* search = new TextField(
            {.hint = "Поиск"_tr, .icon = Icon::search, .autofocus = true, .onEdited = [this](const QString& text) {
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
    enum Body { loading, nothing, programs };
    using Rows = QMap<QString, QWidget*>;

    Task<> load(Task<RunningPrograms> listing, QStringList alreadyChosen)
    {
        RunningPrograms running;
        try {
            running = co_await whileAlive(this, std::move(listing));
        } catch (const std::exception& error) {
            logLine("apps: running list failed: " + errorText(error));  // Shown as two empty lists.
        }
        userRows_ = addRows(running.user, alreadyChosen);

        headerText_ = label({}, type::kLabel.muted());
        headerArrow_ = icon(Icon::expandMore, 20, color::kMuted);
        header_ = list_->add(tappable(row(8, {expanded(headerText_), headerArrow_})->pad(12, 10), [this] {
            if (query_.isEmpty())
                systemExpanded_ = !systemExpanded_;
            refresh();
        }));
        header_->setObjectName("picker system");
        systemRows_ = addRows(running.system, alreadyChosen);
        refresh();
    }

    Rows addRows(const QStringList& names, const QStringList& alreadyChosen)
    {
        Rows rows;
        for (const QString& name : names) {
            if (alreadyChosen.contains(name, Qt::CaseInsensitive))
                continue;
            auto* box = new CheckBox(false);
            auto* content = row(10, {box, programIcon(icons_, name), expanded(label(name)->lines(1))})->pad(8, 5);
            rows.insert(name, list_->add(tappable(content, [=, this] { box->setValue(toggle(name)); })));
        }
        return rows;
    }

    bool toggle(const QString& name)
    {
        const bool ticked = !selection_.removeOne(name);
        if (ticked)
            selection_.append(name);
        add_->setEnabled(!selection_.isEmpty());
        return ticked;
    }

    /// Gives how many match the query, shown or not.
    int filter(const Rows& rows, bool shown) const
    {
        int matching = 0;
        for (const auto& [name, line] : rows.asKeyValueRange()) {
            const bool matches = name.contains(query_, Qt::CaseInsensitive);
            setShown(line, shown && matches);
            matching += matches;
        }
        return matching;
    }

    void refresh()
    {
        if (!header_)
            return;
        const bool open = systemExpanded_ || !query_.isEmpty();
        const int user = filter(userRows_, true);
        const int system = filter(systemRows_, open);
        setShown(header_, system > 0);
        headerText_->setText([system] { return i18n::tr("Системные и служебные") + " · " + QString::number(system); });
        headerArrow_->setIcon(open ? Icon::expandLess : Icon::expandMore);
        body_->setCurrent(user + system > 0 ? programs : nothing);
    }

    ProgramIcons& icons_;
    QStringList selection_;
    QString query_;
    bool systemExpanded_ = false;

    Box* list_;
    Stack* body_;
    Button* add_;
    Rows userRows_;
    Rows systemRows_;
    Tappable* header_ = nullptr;  ///< Null until the programs are listed.
    Label* headerText_ = nullptr;
    IconView* headerArrow_ = nullptr;
};

}  // namespace

QWidget* programIcon(ProgramIcons& icons, const QString& program, int size)
{
    auto* view = new PictureView({size, size}, Icon::apps);
    view->setFile(icons.programIconFile(program));
    QObject::connect(&icons, &ProgramIcons::changed, view, [view, program, &icons] {
        QPixmapCache::clear();  // A picked program's icon replaces its file.
        view->setFile(icons.programIconFile(program));
        view->update();
    });
    return view;
}

Task<std::optional<QStringList>> pickRunningPrograms(Task<RunningPrograms> running, ProgramIcons& icons,
                                                     QStringList alreadyChosen)
{
    return showDialog<QStringList>(new RunningProgramsPicker(std::move(running), icons, alreadyChosen));
}

}  // namespace kivo::ui
