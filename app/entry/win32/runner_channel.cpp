/*
 * Carries the app's requests to the runner through its C callback, and the runner's texts back to
 * the app as queued signals.
 */
#include "app/entry/win32/runner_channel.h"

namespace kivo {

void RunnerChannel::fit()
{
    call(KIVO_METHOD_FIT);
}

void RunnerChannel::autoHeight()
{
    call(KIVO_METHOD_AUTO_HEIGHT);
}

void RunnerChannel::setMaxHeight(double height)
{
    call(KIVO_METHOD_SET_MAX_HEIGHT, {.kind = kKivoReal, .real = height});
}

QSize RunnerChannel::clientSize()
{
    const KivoValue reply = call(KIVO_METHOD_CLIENT_SIZE);
    // A reply of another kind gives the default QSize, which is invalid.
    return reply.kind == kKivoPair ? QSize(reply.pair[0], reply.pair[1]) : QSize();
}

void RunnerChannel::refit()
{
    call(KIVO_METHOD_REFIT);
}

void RunnerChannel::receive(std::string_view method, const KivoValue& argument)
{
    if (argument.kind != kKivoText)
        return;
    // Copied now, because the signal is emitted from the event loop, after this call has returned
    // and the runner's buffer may be gone.
    const auto text = QString::fromUtf8(argument.text.utf8, static_cast<qsizetype>(argument.text.size));
    if (method == KIVO_METHOD_LINK)
        QMetaObject::invokeMethod(this, [this, text] { emit link(text); }, Qt::QueuedConnection);
    else if (method == KIVO_METHOD_NOTE)
        QMetaObject::invokeMethod(this, [this, text] { emit note(text); }, Qt::QueuedConnection);
}

KivoValue RunnerChannel::call(const char* method, KivoValue argument)
{
    // Zeroed, so that a callback that writes no reply still leaves a defined value.
    KivoValue reply{};
    runner_.call(runner_.context, method, argument, &reply);
    return reply;
}

}  // namespace kivo
