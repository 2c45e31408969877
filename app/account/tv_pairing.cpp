/*
 * Looks up and approves a TV's pairing code through the cabinet. Both calls sort out the 404
 * answers by their wording first, then take a remaining 404 or 405 as a cabinet without the
 * endpoint.
 */
#include "app/account/tv_pairing.h"

namespace kivo {
namespace {

/// Only its words tell a 404 about the code from one about the endpoint.
bool lacks(const CabinetAnswer& answer, const char* what)
{
    return answer.status == 404 && answer.body.contains(what);
}

}  // namespace

Task<std::optional<TvDetails>> TvPairing::cabinetPairInfo(QString code)
{
    const auto answer = co_await calls_.runCabinetCall(CabinetRequest::post("app/pair/info", {{"code", code}}));
    // Must precede the general 404 test, which would otherwise report a wrong code as a missing
    // feature.
    if (lacks(answer, "code"))
        throw TvCodeInvalidError();
    if (answer.statusIn({404, 405}))
        co_return std::nullopt;

    const Json tv = readCabinetAnswer(answer);
    co_return TvDetails{.model = field::trimmedText(tv, "device_model"),
                        .platform = field::trimmedText(tv, "platform"),
                        .osVersion = field::trimmedText(tv, "os_version")};
}

Task<> TvPairing::cabinetApprovePair(QString code)
{
    const auto answer = co_await calls_.runCabinetCall(CabinetRequest::post("app/pair/approve", {{"code", code}}));
    // Tested before the code: a body that names both words is then reported as the missing
    // subscription.
    if (lacks(answer, "subscription"))
        throw CabinetError(i18n::tr("У аккаунта нет подписки"));
    if (lacks(answer, "code"))
        throw TvCodeInvalidError();
    if (answer.statusIn({404, 405}))
        throw PairingUnavailableError();
    readCabinetAnswer(answer, {{{429}, "Слишком много устройств за час. Попробуйте позже."}});
}

}  // namespace kivo
