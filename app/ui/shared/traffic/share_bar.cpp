/*
 * Draws byte counts as coloured lengths of a bar and words them as sizes with percentages.
 * DeviceShareBlock adds its two amounts into one whole and uses it for both the bar and the texts,
 * so they match.
 */
#include "app/ui/shared/traffic/share_bar.h"

#include "app/ui/kit/kit.h"
#include "app/ui/shared/format.h"

namespace kivo::ui {

void ShareBar::setParts(QList<Part> parts, qint64 whole)
{
    if (parts == parts_ && whole == whole_)
        return;
    parts_ = std::move(parts);
    whole_ = whole;
    update();
}

void ShareBar::paintEvent(QPaintEvent*)
{
    Painter painter(this);
    painter.fillRounded(rect(), radius::kRound, alpha(color::kText, 0.08));

    // Each part is the whole rounded bar seen through a window, so the ends are smooth and the joints sharp.
    qint64 reached = 0;
    int left = 0;
    for (const auto& [bytes, partColor] : std::as_const(parts_)) {
        if (bytes <= 0 || whole_ <= 0)
            continue;
        reached += bytes;
        // Edges come from the running sum, so rounding errors do not add up, and each drawn part
        // gets at least a pixel. At width 100, parts of 1, 99 and 200 out of 300 end at 1, 33 and
        // 100.
        const int right = std::max(left + 1, qRound(width() * std::min(1.0, double(reached) / double(whole_))));
        painter.setClipRect(left, 0, right - left, height());
        // A lone part is rounded at its own end, while several take the shape of the full bar.
        painter.fillRounded(QRectF(0, 0, parts_.size() > 1 ? width() : right, height()), radius::kRound, partColor);
        left = right;
    }
}

DeviceShareBlock::DeviceShareBlock() : Box(6)
{
    add(padded({0, 10, 0, 4}, divider()));
    add(label("Расход подписки по устройствам"_tr, type::kBody.semibold()));
    bar_ = add(new ShareBar(8));
    own_ = named(label({}, type::kSmall.in(color::kAccent)), "usage own");
    others_ = named(label({}, type::kSmall.in(color::kWarning)), "usage others");
    add(column(2, {own_, others_}));
}

void DeviceShareBlock::setShare(const std::optional<DeviceShare>& share)
{
    setShown(this, share.has_value());
    if (!share)
        return;
    // The two amounts make up the whole, so the coloured parts leave no track between or after
    // them.
    const qint64 whole = share->own + share->others;
    const auto line = [whole](const QString& text, qint64 bytes) {
        return i18n::trArgs(text, {{"size", formatBytes(bytes)}, {"share", percentText(bytes, whole)}});
    };
    bar_->setParts({{share->own, color::kAccent}, {share->others, color::kWarning}}, whole);
    own_->setText(line("Это устройство: {size} · {share}", share->own));
    others_->setText(line("Другие устройства: {size} · {share}", share->others));
}

QString shareText(qint64 part, qint64 whole)
{
    return formatBytes(part) + " · " + percentText(part, whole);
}

}  // namespace kivo::ui
