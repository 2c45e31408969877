#pragma once

#include "app/ui/kit/choices.h"
#include "app/update/updater.h"

namespace kivo::ui {

class Label;
class RowIcon;
class SettingsRow;

/// The settings page's block for updates: the version with a check on request, and the choice of channel.
class UpdatesSection : public Box {
public:
    UpdatesSection(Context context, Updater& updater);

private:
    struct Status {
        QString text;
        QColor color;
    };

    QWidget* makeCheckCard();
    QWidget* makeChannelCard();
    void refresh();
    bool offersManualDownload() const { return !updater_.checking() && !updater_.manualDownloadUrl().isEmpty(); }
    Status status() const;
    Task<> checkNowFromSection();

    Context context_;
    Updater& updater_;
    bool showsOutcome_ = false;  ///< The last check was started here.

    RowIcon* checkIcon_;
    Label* status_;
    QWidget* manual_;
    SettingsRow* channelRow_;
    SegmentedChoice<bool>* channel_;
};

}  // namespace kivo::ui
