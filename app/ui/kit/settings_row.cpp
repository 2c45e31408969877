/*
 * Builds settings rows and the cards and sections that hold them. A row joins an icon, its texts
 * and an optional trailing control. Its title goes through titleChanged, which hands it on to the
 * label, the descriptions and the two-pane layout. setActive picks what a tap does: the row's own
 * action, the help dialog or nothing.
 */
#include "app/ui/kit/settings_row.h"

#include "app/ui/kit/button.h"
#include "app/ui/kit/dialogs.h"
#include "app/ui/kit/label.h"
#include "app/ui/kit/paint.h"
#include "app/ui/kit/tooltip.h"
#include "app/ui/kit/two_pane_row.h"

#include <utility>

namespace kivo::ui {
namespace {

constexpr int kCardInset = 4;

TextStyle titleStyle(const SettingsRow::Options& options)
{
    return type::kBody.weighted(options.boldTitle ? 700 : 500);
}

class RowsCard : public Box {
public:
    explicit RowsCard(const Widgets& rows) : Box(Flex{.spacing = 1}, rows) { on(surface::kCard)->pad(kCardInset); }

private:
    void paintEvent(QPaintEvent* event) override
    {
        Box::paintEvent(event);
        Painter painter(this);
        // The line goes into the 1-pixel spacing just above a row. The first shown row sits at the
        // inset and gets none, and hidden or zero-height rows are skipped.
        for (const QWidget* row : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (row->isVisible() && row->height() > 0 && row->y() > kCardInset)
                painter.fillRect(QRect(14, row->y() - 1, width() - 28, 1), alpha(color::kOutline, 0.7));
        }
    }
};

}  // namespace

RowIcon::RowIcon(Icon icon) : icon_(icon), spin_(this, 1400ms)
{
    setFixedSize(28, 28);
}

void RowIcon::setActive(bool active)
{
    if (std::exchange(active_, active) != active)
        update();
}

void RowIcon::setBusy(bool busy)
{
    if (busy)
        spin_.repeat();
    else
        spin_.stop();
    // paintEvent chooses between spinner and icon by spin_.running(), so the switch itself needs a
    // repaint.
    update();
}

void RowIcon::paintEvent(QPaintEvent*)
{
    const QColor ink = active_ ? color::kAccent : color::kMuted;
    Painter painter(this);
    painter.fillRounded(rect(), radius::kSmall, alpha(ink, 0.16));
    if (spin_.running())
        painter.drawSpinner(centeredSquare(rect(), 16), ink, 2, spin_.value());
    else
        painter.drawIcon(centeredSquare(rect(), 17), icon_, ink);
}

SettingsRow::SettingsRow(Options options)
    : options_(std::move(options)),
      icon_(new RowIcon(options_.icon)),
      title_(label({}, titleStyle(options_))->lines(options_.titleTwoLines ? 2 : 1)),
      subtitle_(label(options_.subtitle, type::kCaption)->lines(options_.wideTrailing ? 0 : 2)),
      note_(label({}, type::kCaption)),
      titleText_(this, [this](const QString& title) { titleChanged(title); })
{
    QWidget* body = nullptr;
    if (options_.wideTrailing && options_.trailing)
        body = panes_ = new TwoPaneRow(makeTexts(), options_.trailing);
    else
        body = row(8, {expanded(makeTexts()), options_.trailing});
    setOnlyChild(this, row(10, {icon_, expanded(body)})->pad(10, 8));
    setMinimumHeight(48);
    // Less the card's inset, so that the row's corners run parallel to the card's.
    on({.radius = radius::kCard - kCardInset});
    // Set after the body is built, as titleChanged reads hint_ and panes_, which stay null until
    // then.
    titleText_.set(options_.title);
    setActive(true);
}

void SettingsRow::setSubtitle(Text subtitle)
{
    subtitle_->setText(std::move(subtitle));
}

void SettingsRow::setNote(Text note, const QColor& color)
{
    note_->setText(std::move(note));
    note_->setColor(color);
}

void SettingsRow::setActive(bool active)
{
    icon_->setActive(active);
    title_->setColor(active ? color::kText : color::kMuted);
    // Without onTap the row opens its help, and with no help text either the action is empty.
    setAction(!active ? Action() : options_.onTap ? options_.onTap : helpAction());
}

// Also sets hint_. The subtitle gets a tap target of its own, so the help stays in reach when
// onTap takes the row's tap or the row is inactive.
QWidget* SettingsRow::makeTexts()
{
    if (const Action help = helpAction())
        hint_ = aligned(tappable(subtitle_, help)->on({.radius = 4}), Align::start);
    return column(1, {title_, hint_ ? static_cast<QWidget*>(hint_) : subtitle_, note_});
}

void SettingsRow::titleChanged(const QString& title)
{
    title_->setText(title);
    describe(this, title);
    if (options_.trailing)
        describe(options_.trailing, title);
    if (hint_)
        hint_->setObjectName("hint " + title);
    // Measured after the label has its new text, so the lead pane's minimum follows the current
    // title.
    if (panes_)
        panes_->setMinLeadWidth(preferredWidth(title_));
}

Action SettingsRow::helpAction() const
{
    if (options_.helpText().isEmpty())
        return {};
    return [this] { showRowHelp(options_.title, options_.helpText); };
}

Box* rowsCard(const Widgets& rows)
{
    return new RowsCard(rows);
}

Box* section(Text caption, QWidget* content, Text about)
{
    auto* head =
        column(4, {label(std::move(caption), type::kBody.semibold()), label(std::move(about), type::kCaption)});
    return column(8, {head->pad(4, 0), content});
}

void showRowHelp(Text title, Text text)
{
    auto* dialog = new AlertDialog(std::move(title), std::move(text));
    dialog->setButtons({textButton("Понятно"_tr, [dialog] { dialog->finish(); })});
    dialog->open();
}

}  // namespace kivo::ui
