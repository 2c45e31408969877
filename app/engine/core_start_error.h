#pragma once

#include "app/model/errors.h"

namespace kivo {

/// The core could not be started.
class CoreStartError : public VpnError {
public:
    CoreStartError(const QString& text, QString rawText, bool adapterFailure = false)
        : VpnError(text), rawText_(std::move(rawText)), adapterFailure_(adapterFailure)
    {}

    /// The core's or the service's own words.
    const QString& rawText() const { return rawText_; }
    /// True when Windows could not create the TUN adapter, so that another adapter name is worth trying.
    bool adapterFailure() const { return adapterFailure_; }

private:
    QString rawText_;
    bool adapterFailure_;
};

/// Turns the output of a core that ended early, or the service's refusal to start one, into words for the user.
CoreStartError toStartError(const QString& text);

}  // namespace kivo
