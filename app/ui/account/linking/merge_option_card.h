#pragma once

#include "app/account/merge_offer.h"
#include "app/ui/kit/tappable.h"

namespace kivo::ui {

class Label;
class Radio;

/// "Solo, до 01.08.2025".
QString mergePlanText(const MergeAccountSummary& account);
/// The traffic, the device limit and the balance, as far as there are any.
QString mergeDetailsText(const MergeAccountSummary& account);

/// One of the two accounts of a merge, to be chosen as the one whose subscription stays.
class MergeOptionCard : public Tappable {
public:
    MergeOptionCard(const Text& title, Action choose);

    void setAccount(const MergeAccountSummary& account, bool selected);

private:
    Surface currentSurface() const override;
    void nextCheckState() override {}

    Radio* radio_;
    Label* identity_;
    Label* plan_;
    Label* details_;
    Tween selection_;
};

}  // namespace kivo::ui
