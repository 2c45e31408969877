# Saves in KIVO_ICON_DIR the icon of each running program that has none there yet.
Add-Type -AssemblyName System.Drawing
[IO.Directory]::CreateDirectory($env:KIVO_ICON_DIR) | Out-Null

foreach ($process in Get-Process | Where-Object Path | Sort-Object Path -Unique) {
    try {
        $name = [IO.Path]::GetFileName($process.Path).ToLowerInvariant()
        $target = [IO.Path]::Combine($env:KIVO_ICON_DIR, $name + '.png')
        if (-not (Test-Path -LiteralPath $target)) {
            [Drawing.Icon]::ExtractAssociatedIcon($process.Path).ToBitmap().Save($target, [Drawing.Imaging.ImageFormat]::Png)
        }
    } catch {}
}
