/*
 * Reads and writes registry values by passing each call straight to the Win32 API, with no key
 * kept open between calls. Status codes go through two helpers: `check` turns any failure into a
 * RegistryError, while `found` first sets apart the absent key or value, which is an ordinary
 * answer here.
 */
#include "app/platform/win32/win32_registry.h"

#include "app/platform/win32/win32_text.h"
#include "common/win32_handle.h"

#include <QtEndian>

#include <vector>

namespace kivo {
namespace {

using win32::wide;

HKEY handleOf(Registry::Root root)
{
    switch (root) {
    case Registry::Root::currentUser:
        return HKEY_CURRENT_USER;
    case Registry::Root::localMachine:
        return HKEY_LOCAL_MACHINE;
    case Registry::Root::classes:
        return HKEY_CLASSES_ROOT;
    }
    Q_UNREACHABLE();
}

void check(LSTATUS status)
{
    if (status != ERROR_SUCCESS)
        throw RegistryError(win32::errorMessage(status));
}

/// False for an absent key or value; throws for any other failure.
bool found(LSTATUS status)
{
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    check(status);
    return true;
}

}  // namespace

bool Win32Registry::exists(const Key& key) const
{
    win32::RegistryKey opened;
    return found(RegOpenKeyExW(handleOf(key.root), wide(key.path), 0, KEY_QUERY_VALUE, opened.put()));
}

std::optional<Registry::Value> Win32Registry::read(const Key& key, const QString& name) const
{
    // Strings come back with their %VARIABLES% unexpanded. A value of a kind not listed here is an
    // error and throws, unlike an absent one.
    constexpr DWORD kKinds = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND | RRF_RT_REG_DWORD;
    std::vector<wchar_t> data;
    DWORD type = 0;
    DWORD size = 512;
    LSTATUS status = ERROR_MORE_DATA;
    while (status == ERROR_MORE_DATA) {
        // `size` is in bytes, and a call that finds the buffer too small sets it to what is needed
        // for the next turn. The first turn allots 512 / 2 + 2 = 258 characters.
        data.assign(size / sizeof(wchar_t) + 2, L'\0');
        status = RegGetValueW(handleOf(key.root), wide(key.path), wide(name), kKinds, &type, data.data(), &size);
    }
    if (!found(status))
        return std::nullopt;
    if (type == REG_DWORD)
        return qFromUnaligned<quint32>(data.data());
    return QString::fromWCharArray(data.data());
}

void Win32Registry::write(const Key& key, const QString& name, const Value& value)
{
    // `size` is in bytes and includes a string's closing null: "abc" takes (3 + 1) * 2 = 8.
    const auto set = [&](DWORD type, const void* data, std::size_t size) {
        check(RegSetKeyValueW(handleOf(key.root), wide(key.path), wide(name), type, data, DWORD(size)));
    };
    if (const auto* text = std::get_if<QString>(&value))
        set(REG_SZ, wide(*text), (text->size() + 1) * sizeof(wchar_t));
    else
        set(REG_DWORD, &std::get<quint32>(value), sizeof(quint32));
}

void Win32Registry::remove(const Key& key, const QString& name)
{
    // The result is dropped on purpose: removing what is already absent succeeds, and other
    // failures still throw.
    found(RegDeleteKeyValueW(handleOf(key.root), wide(key.path), wide(name)));
}

}  // namespace kivo
