/*
 * Shows one of four parts for the update that was found: the offer, the install button, the
 * failure with its retry, or the progress. All four are built once in the constructor. refresh()
 * fills them from the updater's state when that changes, and then chooses which one is visible.
 */
#include "app/ui/shared/update/update_banner.h"

#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {

UpdateBanner::UpdateBanner(Context context, Updater& updater) : updater_(updater)
{
    // Offer and retry share `download`, which keeps the file, while `install` goes on to the
    // installation. Both hold the updater by reference, so it must outlive the banner.
    const Action download = [&updater] { spawn(updater.downloadUpdate(Updater::Then::keep)); };
    const Action install = [&updater] { spawn(updater.downloadUpdate(Updater::Then::install)); };
    // The link is read at the tap, not when the banner is built.
    const Action openManual = [context, &updater] { context.desktop.openLinkText(updater.manualDownloadUrl()); };

    offer_ = named(new ChipButton(color::kAccent, Icon::download, {}, download), "update offer");
    install_ = named(new ChipButton(color::kAccent, Icon::systemUpdateAlt, {}, install, true), "update install");
    retry_ = named(new ChipButton(color::kError, Icon::refresh, {}, download), "update retry");
    manual_ = named(new ChipButton(color::kAccent, Icon::openInNew, "Вручную"_tr, openManual), "update manual");
    error_ = named(label({}, type::kSmall.in(color::kError))->lines(3), "update error");
    failure_ = column(4, {row(6, {expanded(retry_), manual_}), padded({4, 0, 4, 0}, error_)});
    progress_ = named(new ProgressPill(color::kAccent, Icon::download, {}), "update progress");
    setChildren({offer_, install_, failure_, progress_});
    pad(16, 8, 16, 0);

    keepFresh(this, [this] { refresh(); }).onChanged(updater);
}

void UpdateBanner::refresh()
{
    setShown(this, updater_.found().has_value());
    // Everything below reads the found version, so without one the hidden banner keeps its old
    // texts.
    if (!updater_.found())
        return;

    const QString version = updater_.found()->version;
    offer_->setLabel(i18n::trArgs("Обновить с {from} до {to}", {{"from", Updater::currentVersion()}, {"to", version}}));
    install_->setLabel(i18n::trArgs("Обновить до {v}", {{"v", version}}));
    retry_->setLabel(i18n::trArgs("Повторить загрузку {v}", {{"v", version}}));
    error_->setText(updater_.notice());
    setShown(manual_, updater_.failed());
    if (updater_.stage() == UpdateStage::installing)
        progress_->setContent(Icon::systemUpdateAlt, i18n::trArgs("Установка обновления {v}", {{"v", version}}));
    else
        progress_->setContent(Icon::download, i18n::trArgs("Загрузка обновления {v}", {{"v", version}}));
    progress_->setProgress(updater_.progress());

    // Work in progress comes before a ready file, and that before a notice: a ready update with a
    // notice still shows the install button.
    const QWidget* current = offer_;
    if (updater_.stage() != UpdateStage::idle)
        current = progress_;
    else if (updater_.readyToInstall())
        current = install_;
    else if (!updater_.notice().isEmpty())
        current = failure_;
    for (QWidget* part : Widgets{offer_, install_, failure_, progress_})
        setShown(part, part == current);
}

}  // namespace kivo::ui
