/*
 * Shows the subscription's announcement on an amber card, folded to a few lines until the reader
 * expands it. Each refresh passes the pending announcement and the expiry through
 * announcementText, which drops lines, and hides the card when no text is left. The close button
 * only tells the subscription to dismiss the announcement; the refresh does the hiding.
 */
#include "app/ui/main/home/notice_list.h"

#include "app/ui/kit/kit.h"
#include "app/ui/shared/renew_level.h"

#include <QRegularExpression>

namespace kivo::ui {
namespace {

constexpr int kCollapsedLines = 4;

bool announcesExpiry(const QString& line)
{
    // With Unicode properties, \s matches a no-break space as well, not just the ASCII ones.
    constexpr auto kOptions =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression expiryAnnouncePattern(R"(истека\S*\s+через)", kOptions);  // not translated
    static const QRegularExpression subscriptionWordPattern("подписк", kOptions);             // not translated
    // Both patterns must match: "Подписка истекает через 3 дня" is caught, while "Скидка истекает
    // через час" lacks the subscription word and stays.
    return line.contains(expiryAnnouncePattern) && line.contains(subscriptionWordPattern);
}

}  // namespace

QString announcementText(const QString& announcement, std::optional<Time> expiry)
{
    // Depends on the clock, so the same announcement can lose a line as the expiry comes nearer.
    const bool renewalOffered = expiryLevel(expiry, now()) != RenewLevel::none;
    QStringList kept;
    for (const QString& line : announcement.split('\n')) {
        if (!line.trimmed().isEmpty() && !(renewalOffered && announcesExpiry(line)))
            kept.append(line.trimmed());
    }
    return kept.join('\n');
}

NoticeList::NoticeList(const AppState& state, Subscription& subscription)
    : Box({Flex::Direction::row, 0, Align::start}, {}),
      text_(new FoldedText(named(label({}, type::kSmall), "announcement text"), kCollapsedLines, color::kAmber,
                           {10, 6, 4, 6}))
{
    setObjectName("announcement");
    named(text_->moreButton(), "announcement more");
    on(surface::tinted(color::kAmber, 0.07, 0.3, 16))->pad(12, 6, 6, 6);
    add(padded({0, 5, 0, 0}, icon(Icon::campaign, 18, color::kAmber)));
    add(expanded(text_));
    auto* close = iconButton(Icon::close, "Скрыть до перезапуска приложения"_tr,
                             [&subscription] { subscription.dismissAnnounce(); });
    add(named(close->sized(28, 16)->tint(color::kMuted), "announcement close"));

    keepFresh(this, [this, &subscription] {
        const QString text = announcementText(subscription.pendingAnnouncement().value_or(QString()),
                                              subscription.subscriptionInfo().expiry);
        text_->setText(text);
        // An expanded card stays expanded when its text changes, but an empty text folds it, so
        // the next announcement starts folded.
        text_->setExpanded(text_->isExpanded() && !text.isEmpty());
        setShown(this, !text.isEmpty());
    }).onChanged(state);
}

}  // namespace kivo::ui
