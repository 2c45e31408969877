# Asks for a file to open or to save, and prints its path.
Add-Type -AssemblyName System.Windows.Forms
[Console]::OutputEncoding = [Text.Encoding]::UTF8

# An invisible owner keeps the dialog above the app.
$owner = New-Object Windows.Forms.Form -Property @{ TopMost = $true; ShowInTaskbar = $false; Opacity = 0 }
if ($env:KIVO_SAVE -eq '1') {
    $dialog = New-Object Windows.Forms.SaveFileDialog
    $dialog.FileName = $env:KIVO_NAME
} else {
    $dialog = New-Object Windows.Forms.OpenFileDialog
}
$dialog.Filter = $env:KIVO_FILTER
if ($dialog.ShowDialog($owner) -eq 'OK') { [Console]::WriteLine($dialog.FileName) }
