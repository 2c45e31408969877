#include "app/ui/kit/notice.h"

#include "app/ui/kit/label.h"
#include "app/ui/kit/pictures.h"

namespace kivo::ui {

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

Badge::Badge(Text text, const QColor& color) : label_(add(label({}, type::kTiny.semibold())->lines(1)))
{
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
