#include "service/kill_switch.h"

#include "service/files.h"
#include "service/kill_switch_policy.h"

#include <fwpmu.h>

#include <string>
#include <utility>
#include <vector>

namespace kivo::service {
namespace {

constexpr UINT32 kDynamicSession = 0x00000001;  // FWPM_SESSION_FLAG_DYNAMIC, which MinGW's headers lack.
constexpr UINT16 kHighestSublayerWeight = 0xFFFF;
constexpr FWPM_DISPLAY_DATA0 kDisplayData{const_cast<wchar_t*>(L"KivoVPN kill switch"), nullptr};

void FreeAppId(void* blob)
{
    FwpmFreeMemory0(&blob);
}

using AppId = win32::Owned<FWP_BYTE_BLOB*, FreeAppId>;

AppId GetAppId(const std::wstring& program)
{
    FWP_BYTE_BLOB* blob = nullptr;
    return AppId(FwpmGetAppIdFromFileName0(program.c_str(), &blob) == ERROR_SUCCESS ? blob : nullptr);
}

DWORD AddFilter(HANDLE engine, const GUID& sublayer, const Filter& filter)
{
    FWPM_FILTER0 description{};
    description.displayData = kDisplayData;
    description.layerKey = filter.layer;
    description.subLayerKey = sublayer;
    description.weight.type = FWP_UINT8;
    description.weight.uint8 = filter.weight;
    description.numFilterConditions = static_cast<UINT32>(filter.conditions.size());
    description.filterCondition = const_cast<FWPM_FILTER_CONDITION0*>(filter.conditions.data());
    description.action.type = filter.action;
    return FwpmFilterAdd0(engine, &description, nullptr, nullptr);
}

DWORD AddSublayer(HANDLE engine, const std::vector<Filter>& filters)
{
    FWPM_SUBLAYER0 sublayer{};
    sublayer.displayData = kDisplayData;
    sublayer.weight = kHighestSublayerWeight;
    if (UuidCreate(&sublayer.subLayerKey) != RPC_S_OK)
        return ERROR_GEN_FAILURE;
    if (const DWORD error = FwpmSubLayerAdd0(engine, &sublayer, nullptr))
        return error;

    for (const Filter& filter : filters) {
        if (const DWORD error = AddFilter(engine, sublayer.subLayerKey, filter))
            return error;
    }
    return ERROR_SUCCESS;
}

/// All or nothing: the block is never in force without its exceptions.
DWORD CommitSublayer(HANDLE engine, const std::vector<Filter>& filters)
{
    if (const DWORD error = FwpmTransactionBegin0(engine, 0))
        return error;
    DWORD error = AddSublayer(engine, filters);
    if (!error)
        error = FwpmTransactionCommit0(engine);
    if (error)
        FwpmTransactionAbort0(engine);
    return error;
}

DWORD AddPolicy(HANDLE engine)
{
    const AppId core = GetAppId(CoreProgram());
    const AppId runner = GetAppId(GetServiceDirectory() + L"\\kivovpn.exe");
    if (!core)
        return ERROR_FILE_NOT_FOUND;
    std::vector<FWP_BYTE_BLOB*> programs{core.get()};
    if (runner)
        programs.push_back(runner.get());

    if (const DWORD error = CommitSublayer(engine, OutboundFilters(programs)))
        return error;
    // Leaks are outbound. That protection is worth keeping even if the inbound half cannot be had.
    CommitSublayer(engine, InboundFilters(programs));
    return ERROR_SUCCESS;
}

}  // namespace

Status KillSwitchEngine::EnableKillSwitch()
{
    if (IsOn())
        return Success();

    FWPM_SESSION0 description{};
    description.displayData = kDisplayData;
    description.flags = kDynamicSession;
    HANDLE engine = nullptr;
    if (const DWORD error = FwpmEngineOpen0(nullptr, RPC_C_AUTHN_DEFAULT, nullptr, &description, &engine))
        return Failure("cannot open filtering engine", error);

    Session session(engine);
    if (const DWORD error = AddPolicy(engine))
        return Failure("cannot add filters", error);
    session_ = std::move(session);
    return Success();
}

}  // namespace kivo::service
