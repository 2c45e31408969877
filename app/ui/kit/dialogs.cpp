/*
 * Builds dialogs by nesting boxes and keeps pointers to the inner ones, so that title, content and
 * buttons can be filled in after construction. AlertDialog sizes its own card, and
 * showMessageDialog wires its buttons to finish(), whose value becomes the awaited result.
 * SheetFrame stacks a bar, a full-width strip and a body, and DialogSheet divides that body
 * between content and buttons.
 */
#include "app/ui/kit/dialogs.h"

#include "app/ui/kit/button.h"
#include "app/ui/kit/label.h"
#include "app/ui/kit/scroll_area.h"

#include <algorithm>

namespace kivo::ui {

AlertDialog::AlertDialog(Text title, QWidget* content)
    : PanelLayer({}, alpha(color::kBlack, 0.55), surface::kCard), buttons_(wrap(8)->justify(Align::end))
{
    // The side padding is inside the scroll area, so the scrolled region spans the card's full
    // width.
    setPanel(column(12, {padded({24, 0, 24, 0}, label(std::move(title), type::kHeadline)->lines(4)),
                         expanded(scrolling(padded({24, 0, 24, 0}, content))), buttons_->pad(20, 8, 20, 0)})
                 ->pad(0, 22, 0, 20));
}

AlertDialog::AlertDialog(Text title, Text text)
    : AlertDialog(std::move(title), label(std::move(text), type::kBody.leading(1.45))->selectable())
{}

// A preferred width of 500 is clamped to 440; in a window 400 wide it drops to 352, which leaves
// 24 at each side. The height is worked out after the width because wrapped text depends on it,
// and once it is capped the content scrolls.
QRect AlertDialog::placePanel(const QWidget* panel) const
{
    const int panelWidth = std::min(std::clamp(preferredWidth(panel), 300, 440), width() - 48);
    const int panelHeight = std::min(heightFor(panel, panelWidth), height() - 48);
    return {(width() - panelWidth) / 2, (height() - panelHeight) / 2, panelWidth, panelHeight};
}

Task<std::optional<bool>> showMessageDialog(Text title, Text text, std::optional<Text> confirmLabel)
{
    auto* dialog = new AlertDialog(std::move(title), std::move(text));
    const auto confirm = [dialog] { dialog->finish(true); };
    const auto cancel = [dialog] { dialog->finish(false); };
    dialog->setButtons({confirmLabel ? named(textButton("Отмена"_tr, cancel), "dialog cancel") : nullptr,
                        named(filledButton(confirmLabel.value_or("Понятно"_tr), confirm), "dialog confirm")});
    // A question can arrive from a link while the user is typing, so only a mere message takes a bare Enter.
    if (!confirmLabel)
        dialog->setDefaultAction(confirm);
    return showDialog(dialog);
}

SheetFrame::SheetFrame(Text title, int maxWidth)
    : title_(label(std::move(title), type::kTitle)->lines(1)), actions_(row(0)), bottom_(column(0)), body_(column(0))
{
    auto* back = named(iconButton(Icon::arrowBack, "Закрыть"_tr, [this] { requestClose(); }), "sheet close");
    QObject::connect(this, &Layer::closableChanged, back, &QWidget::setEnabled);
    // Made here rather than in the initialiser list, as it needs the title, the actions and the
    // back button.
    bar_ = withHeight(row(4, {back, expanded(title_), actions_})->pad(8, 0), 52);
    // The bar stands over the body, also where a wide window centres the body.
    setOnlyChild(this, column(0, {limited(maxWidth, bar_), bottom_, expanded(limited(maxWidth, body_))}));
}

// Both take the same limit, or the bar would no longer line up with the body; the strip between
// them keeps the full width.
void SheetFrame::setMaxWidth(int width)
{
    bar_->setMaximumWidth(width);
    body_->setMaximumWidth(width);
}

void SheetFrame::setTitle(Text title)
{
    title_->setText(std::move(title));
}

DialogSheet::DialogSheet(Text title, bool fill)
    : SheetFrame(std::move(title), 600), content_(column(0)), buttons_(wrap(8)->justify(Align::end))
{
    // This branch has no scroll area, so content that can outgrow the window must scroll by
    // itself.
    if (fill)
        setBody(column(16, {expanded(content_), buttons_})->pad(16, 8, 16, 16));
    else
        setBody(scrolling(column(16, {content_, buttons_})->pad(20, 12, 20, 20)));
}

}  // namespace kivo::ui
