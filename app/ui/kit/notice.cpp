/*
 * Composes small text widgets out of Box parts: a tinted notice, a text that folds and a badge.
 * Notice and Badge start with an empty label and let setContent fill it, so later changes take the
 * same path.
 */
#include "app/ui/kit/notice.h"

#include "app/core/i18n.h"
#include "app/ui/kit/button.h"
#include "app/ui/kit/label.h"
#include "app/ui/kit/pictures.h"
#include "app/ui/kit/refresher.h"
#include "app/ui/kit/transitions.h"

namespace kivo::ui {

// Members are initialised in declaration order and each `add` appends, so the icon stands left of
// the label.
Notice::Notice(const QColor& color, Icon icon, Text text)
    : Box({Flex::Direction::row, 10, Align::center}, {}),
      icon_(add(ui::icon(icon))),
      label_(add(expanded(label({}, type::kSmall.sized(13)))))
{
    pad(12, 10);
    setContent(color, icon, std::move(text));
}

void Notice::setContent(const QColor& color, Icon icon, Text text)
{
    on(surface::tinted(color, 0.08, 0.35));
    icon_->setIcon(icon);
    icon_->setColor(color);
    label_->setText(std::move(text));
}

FoldedText::FoldedText(Label* text, int lines, const QColor& tint, QMargins textMargins)
    : text_(text), more_(textButton({}, [this] { setExpanded(!expanded_); })->compact()->tint(tint)), lines_(lines)
{
    add(padded(textMargins, text));
    add(aligned(more_, Align::start));
    setExpanded(false);
    onResize(text_, [this](QSize) { offerMore(); });
    keepFresh(this, [this] { offerMore(); });
}

void FoldedText::setText(Text text)
{
    text_->setText(std::move(text));
    offerMore();
}

void FoldedText::setExpanded(bool expanded)
{
    expanded_ = expanded;
    text_->lines(expanded ? 0 : lines_);
    more_->setLabel(expanded ? Text([] { return i18n::trCtx("Свернуть", "текст"); }) : "Ещё"_tr);
}

void FoldedText::offerMore()
{
    // Compares with lines_ even while the text is expanded. With a limit of 3, a text of 3 lines
    // gets no button and one of 4 does.
    setShown(more_, text_->lineCountAt(text_->width()) > lines_);
}

Badge::Badge(Text text, const QColor& color) : label_(add(label({}, type::kTiny.semibold())->lines(1)))
{
    // A row then does not shrink the badge, nor does a column stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pad(8, 2);
    setContent(std::move(text), color);
}

void Badge::setContent(Text text, const QColor& color)
{
    on(surface::tinted(color, 0.16, 0, radius::kRound));
    label_->setText(std::move(text));
    label_->setColor(color);
}

}  // namespace kivo::ui
