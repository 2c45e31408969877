#pragma once

#include <QString>

namespace kivo::win32 {

/// The text for a Win32 call. Valid while the QString lives unchanged.
inline const wchar_t* wide(const QString& text)
{
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

/// Windows' own words for an error number, followed by the number.
inline QString errorMessage(unsigned long code)
{
    return QString("%1 (%2)").arg(qt_error_string(int(code)).trimmed()).arg(code);
}

}  // namespace kivo::win32
