/*
 * Keeps a small set of inbound Windows Firewall rules in step with one TCP port, through the
 * firewall's COM interface. A call enters COM, fetches the rule collection, removes the rules that
 * carry the shared name and, unless the port is 0, adds one rule per table entry. That name is the
 * only link between calls; nothing about earlier rules is remembered in the process.
 */
#include "service/lan_firewall.h"

#include "common/win32_handle.h"
#include "service/files.h"

#include <windows.h>

#include <netfw.h>
#include <wrl/client.h>

#include <string>

namespace kivo::service {
namespace {

using Microsoft::WRL::ComPtr;

constexpr wchar_t kRuleName[] = L"KivoVPN LAN";
// Bounds the removal loop, which otherwise ends only when a lookup or a removal fails.
constexpr int kMaxRemovals = 16;

struct Rule {
    long profiles;
    NET_FW_ACTION action;
    const wchar_t* remoteAddresses;  // Null for any address.
};

// A matching block rule beats an allow rule in Windows Firewall, so the two entries must stay on
// disjoint profiles.
constexpr Rule kRules[] = {
    {NET_FW_PROFILE2_PRIVATE, NET_FW_ACTION_ALLOW, L"LocalSubnet"},
    {NET_FW_PROFILE2_DOMAIN | NET_FW_PROFILE2_PUBLIC, NET_FW_ACTION_BLOCK, nullptr},
};

class ComApartment {
public:
    ComApartment() = default;
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment()
    {
        // S_FALSE, for a thread that had already entered COM in this mode, also counts as success
        // and must be balanced; a failed entry must not be.
        if (entered_)
            CoUninitialize();
    }

private:
    const bool entered_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
};

auto Bstr(const std::wstring& text)
{
    return win32::Owned<BSTR, SysFreeString>(SysAllocString(text.c_str()));
}

template <class Interface>
HRESULT Create(const CLSID& type, ComPtr<Interface>& object)
{
    return CoCreateInstance(type, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(object.GetAddressOf()));
}

/// `Remove` takes away one rule of the name at a time, and also succeeds when there is none.
void RemoveRules(INetFwRules& rules)
{
    const auto name = Bstr(kRuleName);
    for (int round = 0; round < kMaxRemovals; ++round) {
        ComPtr<INetFwRule> found;
        // With two rules of the name, the third lookup fails and ends the loop.
        if (FAILED(rules.Item(name.get(), found.GetAddressOf())) || FAILED(rules.Remove(name.get())))
            return;
    }
}

HRESULT AddRule(INetFwRules& rules, const Rule& wanted, uint32_t port)
{
    ComPtr<INetFwRule> rule;
    if (const HRESULT result = Create(__uuidof(NetFwRule), rule); FAILED(result))
        return result;

    rule->put_Name(Bstr(kRuleName).get());
    rule->put_Grouping(Bstr(L"KivoVPN").get());
    rule->put_ApplicationName(Bstr(CoreProgram()).get());
    // The protocol goes before the ports: the firewall accepts local ports only on a rule whose
    // protocol has them.
    rule->put_Protocol(NET_FW_IP_PROTOCOL_TCP);
    rule->put_LocalPorts(Bstr(std::to_wstring(port)).get());
    rule->put_Direction(NET_FW_RULE_DIR_IN);
    rule->put_Profiles(wanted.profiles);
    rule->put_Action(wanted.action);
    if (wanted.remoteAddresses)
        rule->put_RemoteAddresses(Bstr(wanted.remoteAddresses).get());
    rule->put_Enabled(VARIANT_TRUE);
    return rules.Add(rule.Get());
}

}  // namespace

Status SetLanFirewallRules(uint32_t port)
{
    // Declared before the COM pointers so that it is destroyed after them; they must be released
    // before COM is left.
    const ComApartment apartment;
    ComPtr<INetFwPolicy2> policy;
    ComPtr<INetFwRules> rules;
    HRESULT result = Create(__uuidof(NetFwPolicy2), policy);
    if (SUCCEEDED(result))
        result = policy->get_Rules(rules.GetAddressOf());
    if (FAILED(result))
        return Failure("firewall is not available", result);

    RemoveRules(*rules.Get());
    if (port == 0)
        return Success();

    for (const Rule& rule : kRules) {
        result = AddRule(*rules.Get(), rule, port);
        if (FAILED(result))
            return Failure("cannot add the firewall rule", result);
    }
    return Success();
}

}  // namespace kivo::service
