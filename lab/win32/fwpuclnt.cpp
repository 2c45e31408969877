// A filtering platform that filters nothing and records everything. What is in force stands in C:\filters.jsonl,
// one sublayer or filter per line. C:\filters.fail may hold "<function> <n> <code>": the n-th call of that
// function in a session then fails.

#include <windows.h>

#include <fwpmu.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr char kRecord[] = "C:\\filters.jsonl";
constexpr char kFault[] = "C:\\filters.fail";
constexpr UINT32 kDynamicSession = 1;

// An engine handle points to one of these until FwpmEngineClose0 deletes it. The fault file is
// read once, here, so each session counts for itself; without the file failingFunction stays empty
// and no call matches.
struct Session {
    explicit Session(UINT32 flags) : dynamic(flags & kDynamicSession)
    {
        std::ifstream(kFault) >> failingFunction >> callsUntilFailure >> failureCode;
    }

    // Only calls of the named function lower the count, because && stops at a name that differs.
    // With "FwpmFilterAdd0 3 5" two calls succeed, the third brings the count to 0 and returns 5,
    // and later ones succeed again below zero.
    DWORD resultOf(const std::string& function)
    {
        return function == failingFunction && --callsUntilFailure == 0 ? failureCode : ERROR_SUCCESS;
    }

    const bool dynamic;
    std::ostringstream transaction;
    std::string failingFunction;
    int callsUntilFailure = 0;
    DWORD failureCode = 0;
};

Session& sessionOf(HANDLE engine)
{
    return *static_cast<Session*>(engine);
}

/// As a JSON string of hexadecimal digits, in memory order.
std::string hex(const void* data, size_t size)
{
    std::string text = "\"";
    for (size_t i = 0; i < size; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<const UINT8*>(data)[i]);
        text += digits;
    }
    return text + '"';
}

// Windows keeps the first three fields of a GUID little-endian, so a key written as 01020304-...
// begins with 04030201 here.
std::string hex(const GUID& key)
{
    return hex(&key, sizeof key);
}

// Writes two elements of a JSON array, type and value, and leaves the brackets to FwpmFilterAdd0:
// a UINT16 of 443 gives "uint16",443. The unary plus makes a UINT8 print as a number, not as a
// character.
std::ostream& operator<<(std::ostream& out, const FWP_CONDITION_VALUE0& value)
{
    switch (value.type) {
    case FWP_UINT8:
        return out << R"("uint8",)" << +value.uint8;
    case FWP_UINT16:
        return out << R"("uint16",)" << value.uint16;
    case FWP_UINT32:
        return out << R"("uint32",)" << value.uint32;
    case FWP_BYTE_BLOB_TYPE:
        return out << R"("blob",)" << hex(value.byteBlob->data, value.byteBlob->size);
    case FWP_V4_ADDR_MASK:
        return out << R"("v4",[)" << value.v4AddrMask->addr << ',' << value.v4AddrMask->mask << ']';
    case FWP_V6_ADDR_MASK:
        return out << R"("v6",[)" << hex(value.v6AddrMask->addr, 16) << ',' << +value.v6AddrMask->prefixLength << ']';
    default:
        return out << R"("unknown",null)";
    }
}

}  // namespace

DWORD WINAPI FwpmEngineOpen0(const wchar_t*, UINT32, SEC_WINNT_AUTH_IDENTITY_W*, const FWPM_SESSION0* description,
                             HANDLE* engine)
{
    // This throwaway session reads the fault file afresh at every open, so its count never carries
    // over and only a fault with n = 1 can make opening fail.
    if (const DWORD error = Session(0).resultOf(__func__))
        return error;
    *engine = new Session(description->flags);
    return ERROR_SUCCESS;
}

DWORD WINAPI FwpmEngineClose0(HANDLE engine)
{
    // The record of a session that is not dynamic outlives the close.
    if (sessionOf(engine).dynamic)
        std::remove(kRecord);
    delete &sessionOf(engine);
    return ERROR_SUCCESS;
}

// Marks nothing as begun: added lines gather in the session's buffer either way, and only a commit
// moves them to the record.
DWORD WINAPI FwpmTransactionBegin0(HANDLE engine, UINT32)
{
    return sessionOf(engine).resultOf(__func__);
}

DWORD WINAPI FwpmTransactionAbort0(HANDLE engine)
{
    sessionOf(engine).transaction.str({});
    return ERROR_SUCCESS;
}

DWORD WINAPI FwpmTransactionCommit0(HANDLE engine)
{
    Session& session = sessionOf(engine);
    // A commit that fails leaves the record untouched and the lines in the buffer, where an abort
    // drops them.
    if (const DWORD error = session.resultOf(__func__))
        return error;
    std::ofstream(kRecord, std::ios::app) << session.transaction.str();
    // Without this the next commit on the handle would append the same lines again.
    session.transaction.str({});
    return ERROR_SUCCESS;
}

DWORD WINAPI FwpmSubLayerAdd0(HANDLE engine, const FWPM_SUBLAYER0* sublayer, PSECURITY_DESCRIPTOR)
{
    sessionOf(engine).transaction << R"({"key":)" << hex(sublayer->subLayerKey) << R"(,"weight":)" << sublayer->weight
                                  << "}\n";
    return sessionOf(engine).resultOf(__func__);
}

DWORD WINAPI FwpmFilterAdd0(HANDLE engine, const FWPM_FILTER0* filter, PSECURITY_DESCRIPTOR, UINT64*)
{
    // Refused before resultOf is asked, so such a call does not count towards the n-th.
    if (filter->weight.type != FWP_UINT8 || !filter->displayData.name)
        return ERROR_INVALID_PARAMETER;

    std::ostream& out = sessionOf(engine).transaction;
    out << R"({"layer":)" << hex(filter->layerKey) << R"(,"sublayer":)" << hex(filter->subLayerKey) << R"(,"weight":)"
        << +filter->weight.uint8 << R"(,"action":)" << filter->action.type << R"(,"conditions":[)";
    for (UINT32 i = 0; i < filter->numFilterConditions; ++i) {
        const FWPM_FILTER_CONDITION0& condition = filter->filterCondition[i];
        out << (i ? ",[" : "[") << hex(condition.fieldKey) << ',' << condition.matchType << ','
            << condition.conditionValue << ']';
    }
    out << "]}\n";
    return sessionOf(engine).resultOf(__func__);
}

/// The id is the path itself.
DWORD WINAPI FwpmGetAppIdFromFileName0(const wchar_t* path, FWP_BYTE_BLOB** appId)
{
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return ERROR_FILE_NOT_FOUND;
    *appId = new FWP_BYTE_BLOB{static_cast<UINT32>(wcslen(path) * 2), reinterpret_cast<UINT8*>(_wcsdup(path))};
    return ERROR_SUCCESS;
}

// Takes only blobs from FwpmGetAppIdFromFileName0: their text comes from _wcsdup and needs free,
// the struct comes from new and needs delete.
void WINAPI FwpmFreeMemory0(void** memory)
{
    auto* appId = static_cast<FWP_BYTE_BLOB*>(*memory);
    free(appId->data);
    delete appId;
    *memory = nullptr;
}
