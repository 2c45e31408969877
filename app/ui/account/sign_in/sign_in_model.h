#pragma once

#include "app/account/pages/sign_in_flow.h"
#include "app/ui/kit/refresher.h"

namespace kivo::ui {

/// What the parts of the sign-in card read. Cheap to copy.
struct SignInModel {
    SignInFlow& flow;
    const Subscription& subscription;
    const AppState& state;

    /// Also while a subscription is applied that came another way, from a link in the browser for one.
    bool buttonsBusy() const { return flow.busy() || subscription.subscriptionBusy(); }

    void keepFresh(QWidget* view, Action refresh) const
    {
        ui::keepFresh(view, std::move(refresh)).onChanged(flow, state);
    }
};

/// The flow's error in red; nothing while there is none.
QWidget* errorLine(SignInModel model);

}  // namespace kivo::ui
