/*
 * Builds the label that mirrors the flow's error, refreshed whenever the flow or the app state
 * changes.
 */
#include "app/ui/account/sign_in/sign_in_model.h"

#include "app/ui/kit/kit.h"

namespace kivo::ui {

QWidget* errorLine(SignInModel model)
{
    auto* line = label({}, type::kBody.in(color::kError))->centered()->lines(5);
    model.keepFresh(line, [=] { line->setText(model.flow.error()); });
    return named(line, "sign in error");
}

}  // namespace kivo::ui
