# Asks for a program, saves its icon in KIVO_ICON_DIR and prints its file name.
Add-Type -AssemblyName System.Windows.Forms, System.Drawing
[Console]::OutputEncoding = [Text.Encoding]::UTF8

# An invisible owner keeps the dialog above the app.
$owner = New-Object Windows.Forms.Form -Property @{ TopMost = $true; ShowInTaskbar = $false; Opacity = 0 }
$dialog = New-Object Windows.Forms.OpenFileDialog
$dialog.Filter = 'EXE|*.exe'
if ($dialog.ShowDialog($owner) -eq 'OK') {
    $name = [IO.Path]::GetFileName($dialog.FileName)
    try {
        [IO.Directory]::CreateDirectory($env:KIVO_ICON_DIR) | Out-Null
        $target = [IO.Path]::Combine($env:KIVO_ICON_DIR, $name.ToLowerInvariant() + '.png')
        [Drawing.Icon]::ExtractAssociatedIcon($dialog.FileName).ToBitmap().Save($target, [Drawing.Imaging.ImageFormat]::Png)
    } catch {}
    [Console]::WriteLine($name)
}
