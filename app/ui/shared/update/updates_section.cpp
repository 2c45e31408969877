/*
 * Lets the user check for updates, pick the channel and fetch an update by hand. The cards store
 * their widgets in members, and refresh() writes the state of the updater and the settings into
 * them. `showsOutcome_` is the only state kept here: checkNowFromSection() sets it after its
 * check, and a new check or a change of channel clears it.
 */
#include "app/ui/shared/update/updates_section.h"

#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {

UpdatesSection::UpdatesSection(Context context, Updater& updater) : context_(context), updater_(updater)
{
    const Action openManual = [this] { context_.desktop.openLinkText(updater_.manualDownloadUrl()); };
    add(makeCheckCard());
    manual_ = add(
        aligned(named(textButton("Скачать вручную"_tr, openManual, Icon::openInNew), "update manual"), Align::start));
    add(gap(8));
    add(makeChannelCard());

    // This also catches checks begun elsewhere, so that an old outcome does not outlast them.
    connect(&updater, &Updater::changed, this, [this] {
        if (updater_.checking())
            showsOutcome_ = false;
    });
    // Comes last because refresh() uses the widgets that the two cards create.
    keepFresh(this, [this] { refresh(); }).onChanged(updater, context.state);
}

QWidget* UpdatesSection::makeCheckCard()
{
    checkIcon_ = new RowIcon(Icon::refresh);
    status_ = named(label({}, type::kCaption), "update status");
    auto* texts = column(1, {label("Проверить обновления"_tr, type::kBody.bold()), status_});
    auto* check =
        tappable(row(10, {checkIcon_, expanded(texts)})->pad(14, 8), [this] { spawn(checkNowFromSection()); });
    check->on({mix(color::kRaised, color::kAccent, 0.1), alpha(color::kAccent, 0.55), 16})->setMinimumHeight(56);
    return named(check, "check update");
}

QWidget* UpdatesSection::makeChannelCard()
{
    channel_ = new SegmentedChoice<bool>({{false, "Стабильные"_tr}, {true, "Бета"_tr}}, context_.settings.betaUpdates,
                                         [this](bool beta) {
                                             updater_.setBetaUpdates(beta);
                                             showsOutcome_ = false;
                                         });
    channelRow_ =
        new SettingsRow({.icon = Icon::science, .title = "Версии"_tr, .trailing = channel_, .wideTrailing = true});
    return rowsCard({named(channelRow_, "update channel")});
}

void UpdatesSection::refresh()
{
    const auto [text, ink] = status();
    status_->setText(text);
    status_->setColor(ink);
    status_->lines(ink == color::kError ? 4 : 2);
    checkIcon_->setBusy(updater_.checking());
    setShown(manual_, offersManualDownload());

    const bool beta = context_.settings.betaUpdates;
    channel_->setValue(beta);
    channelRow_->setSubtitle(beta ? "Новые раньше всех, возможны ошибки"_tr : "Проверенные, как у всех"_tr);
}

UpdatesSection::Status UpdatesSection::status() const
{
    if (updater_.checking())
        return {i18n::tr("Проверяем обновления…"), color::kMuted};
    // An error shows only after a check from this section or where a manual download is offered.
    // Otherwise a failed background check stays quiet, and the line falls through to the version.
    if ((offersManualDownload() || showsOutcome_) && !updater_.notice().isEmpty())
        return {updater_.notice(), color::kError};
    if (const auto& found = updater_.found())
        return {i18n::trArgs("Доступна версия {version}", {{"version", found->version}}), color::kAccent};
    // No error and no newer version remain at this point, so the outcome is that this version is
    // the latest.
    if (showsOutcome_)
        return {i18n::tr("У вас последняя версия"), color::kMuted};
    return {i18n::trArgs("У вас версия {version}", {{"version", Updater::currentVersion()}}), color::kMuted};
}

Task<> UpdatesSection::checkNowFromSection()
{
    if (updater_.checking())
        co_return;  // The card only ignores taps meanwhile: disabled, it would lose the keyboard's focus.
    // The wait is tied to this section, as the lines after it use its members.
    co_await whileAlive(this, updater_.checkForUpdate(Updater::Check::manual));
    showsOutcome_ = true;
    // The flag is set after the check has ended and sends no signal itself, so the status must be
    // redrawn by hand.
    refresh();
}

}  // namespace kivo::ui
