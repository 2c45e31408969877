#pragma once

#include "app/account/cabinet/calls.h"

namespace kivo {

/// The device that shows a pairing code.
struct TvDetails {
    std::optional<QString> model;
    std::optional<QString> platform;
    std::optional<QString> osVersion;
};

/// Lets a TV join the account's subscription by the code on its screen. Operations fail with CabinetError.
class TvPairing {
public:
    explicit TvPairing(CabinetCalls& calls) : calls_(calls) {}

    /// None when the cabinet does not tell who is asking.
    Task<std::optional<TvDetails>> cabinetPairInfo(QString code);
    Task<> cabinetApprovePair(QString code);

private:
    CabinetCalls& calls_;
};

}  // namespace kivo
