#pragma once

#include "common/win32_handle.h"

#include <windows.h>

#include <span>
#include <string>
#include <string_view>

namespace kivo::service {

/// The folder that holds the service program, without a final backslash.
std::wstring GetServiceDirectory();

std::wstring CoreFolder();
std::wstring CoreProgram();

/// Makes sure that "service-data" is a plain folder which only SYSTEM and administrators can open, and returns its
/// path; empty when that cannot be had.
std::wstring PrepareDataFolder();

/// Where the running core's configuration, with its server credentials, is kept; empty without a data folder.
std::wstring PrepareCoreConfigPath();

void DeleteLeftoverCoreConfig();

bool PathExists(const std::wstring& path);

/// Creates an empty file that has its folder's rights, never those of an earlier file of that name.
win32::Handle CreateFreshFile(const std::wstring& path);

bool WriteAll(HANDLE handle, std::string_view bytes);

/// One blocking read; 0 at the end of the data and on failure.
size_t ReadSome(HANDLE handle, std::span<char> buffer);

}  // namespace kivo::service
