/*
 * Runs a page's steps one at a time and turns cabinet errors into text.
 */
#include "app/account/pages/page_flow.h"

namespace kivo {

void PageFlow::runBusy(std::function<Task<>()> step)
{
    if (!busy_)
        spawn(awaitStep(std::move(step)));
}

Task<> PageFlow::awaitStep(std::function<Task<>()> step)
{
    error_.clear();
    setBusy(true);
    // The failure is held as a value so that busy ends first; errors other than CabinetError
    // travel on.
    const auto failure = co_await whileOpen(failureOf(step()));
    setBusy(false);
    try {
        if (failure)
            failure->rethrow();
    } catch (const CabinetError& error) {
        setError(error.text());
    }
}

void PageFlow::setBusy(bool busy)
{
    busy_ = busy;
    emit changed();
}

void PageFlow::setError(const QString& text)
{
    error_ = text;
    emit changed();
}

}  // namespace kivo
