/*
 * Shows one of the draft's two program lists and writes removals and server choices straight back
 * into the draft. ids_ runs parallel to that list, and its growing ids let a row be found again
 * after others were removed. Row widgets are reused for other programs, so their callbacks go by
 * the id a row holds when it is clicked, not by the one it was made for. Code that changes the
 * draft's list elsewhere has to call reload or showNew to bring ids_ back in step.
 */
#include "app/ui/main/split/program_list.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/split/program_picker.h"
#include "app/ui/main/split/server_choice_button.h"

namespace kivo::ui {

class ProgramRowView : public Box {
public:
    // server stays null without withServer, and bind relies on that to skip the server part.
    ProgramRowView(AppController& controller, bool withServer,
                   std::function<void(ProgramRowView*, QString)> onServerChosen)
        : Box({Flex::Direction::row, 12, Align::center}, {}), icon_(new ProgramIconView(controller.programIcons))
    {
        tile_->on({color::kRaised, color::kClear, 10});
        tile_->setFixedSize(38, 38);
        auto* texts = column(4, {name_})->align(Align::start);
        if (withServer) {
            server = texts->add(new ServerChoiceButton(
                controller.servers, controller.state, ServerChoiceButton::Default::withoutVpn, {},
                [this, onServerChosen](const QString& chosen) { onServerChosen(this, chosen); }));
        }
        tile_->add(icon_);
        add(tile_);
        add(expanded(texts));
        add(remove->compact()->tint(color::kMuted));
        pad(10, 6, 6, 6);
    }

    /// Shows another program, as a row that scrolls into view takes the place of one that left.
    void bind(quint64 entry, const QString& program, const QString& serverKey)
    {
        this->entry = entry;
        name_->setText(program);
        icon_->setProgram(program);
        remove->setObjectName("remove " + program);
        if (server) {
            server->setValue(serverKey);
            server->setObjectName("server of " + program);
        }
    }

    quint64 entry = 0;  ///< Whose program it shows.
    IconButton* const remove = iconButton(Icon::close, "Убрать"_tr, {});
    ServerChoiceButton* server = nullptr;

private:
    ProgramIconView* icon_;
    Box* const tile_ = column(0)->align(Align::center)->justify(Align::center);
    Label* const name_ = label({}, type::kBody.semibold())->lines(1);
};

ProgramListView::ProgramListView(AppController& controller, SplitDraft& draft, List list)
    : WindowedColumn(0),
      controller_(controller),
      draft_(draft),
      list_(list),
      measure_(new ProgramRowView(controller, list == List::withServers, {}))
{
    // Any program will do here, since the name takes one line and heightAt gives every row the
    // same height. This comes before reload, as placing rows needs the measured height.
    measure_->bind(0, "Program.exe", kWithoutVpn);
    measure_->setParent(this);
    measure_->hide();
    reload();
}

void ProgramListView::reload()
{
    // nextId_ is not reset: after the ids 1 to 3, a new list of two gets 4 and 5, so no old row is
    // taken for a new one.
    ids_.clear();
    showNew();
}

void ProgramListView::showNew()
{
    const qsizetype count = list_ == List::chosen ? draft_.excludedApps.size() : draft_.appServers.size();
    // Only the missing ids are added: with 3 ids and 5 programs, two new ones go at the end and
    // the first three rows keep theirs.
    while (qsizetype(ids_.size()) < count)
        ids_.push_back(nextId_++);
    changed();
}

QSize ProgramListView::sizeHint() const
{
    return {preferredWidth(measure_), heightForWidth(width())};
}

qsizetype ProgramListView::indexOf(Id id) const
{
    // The ids grow along the list.
    const auto found = std::ranges::lower_bound(ids_, id);
    return found == ids_.end() || *found != id ? -1 : found - ids_.begin();
}

int ProgramListView::heightAt(qsizetype /*index*/, int width) const
{
    if (height_.first != width)
        height_ = {width, heightFor(measure_, width)};
    return height_.second;
}

QString ProgramListView::programAt(qsizetype index) const
{
    return list_ == List::chosen ? draft_.excludedApps[index] : draft_.appServers[index].first;
}

QWidget* ProgramListView::makeRow(qsizetype index)
{
    auto* line = new ProgramRowView(controller_, list_ == List::withServers,
                                    [this](ProgramRowView* chosenIn, const QString& chosen) {
                                        // The choice changes neither the rows nor their height, so
                                        // changed is not called.
                                        draft_.appServers[indexOf(chosenIn->entry)].second = chosen;
                                    });
    line->setParent(this);
    line->remove->setAction([this, line] { remove(line->entry); });
    bindRow(line, index);
    return line;
}

void ProgramListView::bindRow(QWidget* row, qsizetype index)
{
    const QString server = list_ == List::withServers ? draft_.appServers[index].second : QString();
    static_cast<ProgramRowView*>(row)->bind(ids_[index], programAt(index), server);
}

void ProgramListView::remove(Id id)
{
    const qsizetype index = indexOf(id);
    // The draft and ids_ must lose the same place before changed runs, since binding a row reads
    // both by index.
    if (list_ == List::chosen)
        draft_.excludedApps.removeAt(index);
    else
        draft_.appServers.removeAt(index);
    ids_.erase(ids_.begin() + index);
    changed();
}

}  // namespace kivo::ui
