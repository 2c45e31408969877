# Prints the file of every running program and of every service, one a line.
[Console]::OutputEncoding = [Text.Encoding]::UTF8

# This script travels on a command line, so it holds no double quote: a tilde stands for one.
$source = '
using System;
using System.Runtime.InteropServices;
using System.Text;

public static class KivoProc {
    [DllImport(~kernel32.dll~)]
    static extern IntPtr OpenProcess(uint access, bool inherit, int pid);
    [DllImport(~kernel32.dll~, CharSet = CharSet.Unicode)]
    static extern bool QueryFullProcessImageName(IntPtr process, uint flags, StringBuilder name, ref int size);
    [DllImport(~kernel32.dll~)]
    static extern bool CloseHandle(IntPtr handle);

    public static string PathOf(int pid) {
        IntPtr process = OpenProcess(0x1000, false, pid);
        if (process == IntPtr.Zero) return null;
        int size = 1024;
        StringBuilder name = new StringBuilder(size);
        bool known = QueryFullProcessImageName(process, 0, name, ref size);
        CloseHandle(process);
        return known ? name.ToString() : null;
    }
}'
Add-Type -TypeDefinition $source.Replace([char]126, [char]34)

$paths = @(Get-Process | ForEach-Object { [KivoProc]::PathOf($_.Id) })
# The process of a system service cannot be opened, but anyone may read the list of services.
$paths += @(Get-CimInstance Win32_Service | ForEach-Object {
    if ($_.PathName -match '^\s*\x22?([^\x22]+?\.exe)') { $Matches[1] }
})
$paths | Where-Object { $_ } | Sort-Object -Unique | ForEach-Object { [Console]::WriteLine($_) }
