// A Windows Firewall policy that is only a file: C:\firewall.txt holds one rule per line, as the "Property=value|"
// pairs that were set, in their order. C:\firewall.fail may name a call, "get_Rules" or "Add", to be denied.
// The objects are static and in C's form of COM, so that only the methods which the service calls need exist.

#define CINTERFACE
#include <windows.h>

#include <initguid.h>
// After initguid.h, which makes it define its class ids.
#include <netfw.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr char kRecord[] = "C:\\firewall.txt";
constexpr char kFault[] = "C:\\firewall.fail";

std::string g_newRule;

bool isDenied(const std::string& call)
{
    std::string denied;
    std::ifstream(kFault) >> denied;
    return denied == call;
}

std::string narrow(const std::wstring& text)
{
    return {text.begin(), text.end()};
}

HRESULT set(const std::string& property, const std::string& value)
{
    g_newRule += property + '=' + value + '|';
    return S_OK;
}

std::vector<std::string> load()
{
    std::vector<std::string> rules;
    std::ifstream file(kRecord);
    for (std::string rule; std::getline(file, rule);)
        rules.push_back(rule);
    return rules;
}

auto named(BSTR name)
{
    return [prefix = "Name=" + narrow(name) + '|'](const std::string& rule) { return rule.starts_with(prefix); };
}

/// Gives a method table the methods of IUnknown, for an object that lives for ever.
template <class Table>
Table immortal(Table table)
{
    table.QueryInterface = [](auto* self, REFIID, void** object) { return *object = self, S_OK; };
    table.AddRef = table.Release = [](auto*) -> ULONG { return 1; };
    return table;
}

auto g_ruleMethods = immortal(INetFwRuleVtbl{
    .put_Name = [](auto*, BSTR value) { return set("Name", narrow(value)); },
    .put_ApplicationName = [](auto*, BSTR value) { return set("ApplicationName", narrow(value)); },
    .put_Protocol = [](auto*, LONG value) { return set("Protocol", std::to_string(value)); },
    .put_LocalPorts = [](auto*, BSTR value) { return set("LocalPorts", narrow(value)); },
    .put_RemoteAddresses = [](auto*, BSTR value) { return set("RemoteAddresses", narrow(value)); },
    .put_Direction = [](auto*, NET_FW_RULE_DIRECTION value) { return set("Direction", std::to_string(value)); },
    .put_Enabled = [](auto*, VARIANT_BOOL value) { return set("Enabled", std::to_string(value)); },
    .put_Grouping = [](auto*, BSTR value) { return set("Grouping", narrow(value)); },
    .put_Profiles = [](auto*, LONG value) { return set("Profiles", std::to_string(value)); },
    .put_Action = [](auto*, NET_FW_ACTION value) { return set("Action", std::to_string(value)); },
});
INetFwRule g_rule{&g_ruleMethods};

HRESULT addRule(INetFwRules*, INetFwRule*)
{
    if (isDenied("Add"))
        return E_ACCESSDENIED;
    std::ofstream(kRecord, std::ios::app) << g_newRule << '\n';
    return S_OK;
}

HRESULT removeRule(INetFwRules*, BSTR name)
{
    std::vector<std::string> rules = load();
    if (const auto found = std::ranges::find_if(rules, named(name)); found != rules.end())
        rules.erase(found);
    std::ofstream file(kRecord);
    for (const std::string& rule : rules)
        file << rule << '\n';
    return S_OK;
}

HRESULT findRule(INetFwRules*, BSTR name, INetFwRule** rule)
{
    *rule = std::ranges::any_of(load(), named(name)) ? &g_rule : nullptr;
    return *rule ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

auto g_rulesMethods = immortal(INetFwRulesVtbl{.Add = addRule, .Remove = removeRule, .Item = findRule});
INetFwRules g_rules{&g_rulesMethods};

HRESULT getRules(INetFwPolicy2*, INetFwRules** rules)
{
    *rules = isDenied("get_Rules") ? nullptr : &g_rules;
    return *rules ? S_OK : E_ACCESSDENIED;
}

auto g_policyMethods = immortal(INetFwPolicy2Vtbl{.get_Rules = getRules});
INetFwPolicy2 g_policy{&g_policyMethods};

HRESULT createInstance(IClassFactory*, IUnknown*, REFIID interfaceId, void** object)
{
    g_newRule.clear();
    *object = interfaceId == IID_INetFwRule ? static_cast<void*>(&g_rule) : &g_policy;
    return S_OK;
}

auto g_factoryMethods = immortal(IClassFactoryVtbl{.CreateInstance = createInstance});
IClassFactory g_factory{&g_factoryMethods};

}  // namespace

HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID, void** factory)
{
    *factory = &g_factory;
    return S_OK;
}
