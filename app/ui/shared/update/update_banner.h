#pragma once

#include "app/ui/kit/layout.h"
#include "app/update/updater.h"

namespace kivo::ui {

class Button;
class Label;
class ProgressPill;

/// The strip above the pages that leads from a found version to its installation. It brings its own margins, and
/// takes no space while there is no newer version.
class UpdateBanner : public Box {
public:
    UpdateBanner(Context context, Updater& updater);

private:
    void refresh();

    Updater& updater_;
    Button* offer_;
    Button* install_;
    Button* retry_;
    Button* manual_;
    Label* error_;
    Box* failure_;
    ProgressPill* progress_;
};

}  // namespace kivo::ui
