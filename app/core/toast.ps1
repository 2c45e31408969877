# Shows a notification. KIVO_TEXT holds its lines as Base64 of UTF-8.
$ErrorActionPreference = 'Stop'

$key = 'HKCU:\Software\Classes\AppUserModelId\' + $env:KIVO_APP_ID
if (-not (Test-Path -LiteralPath $key)) { New-Item -Path $key -Force | Out-Null }
Set-ItemProperty -LiteralPath $key -Name DisplayName -Value 'KivoVPN'
if ($env:KIVO_ICON -and (Test-Path -LiteralPath $env:KIVO_ICON)) {
    Set-ItemProperty -LiteralPath $key -Name IconUri -Value $env:KIVO_ICON
}

[Windows.UI.Notifications.ToastNotificationManager, Windows.UI.Notifications, ContentType = WindowsRuntime] | Out-Null
[Windows.Data.Xml.Dom.XmlDocument, Windows.Data.Xml.Dom, ContentType = WindowsRuntime] | Out-Null

$lines = [Text.Encoding]::UTF8.GetString([Convert]::FromBase64String($env:KIVO_TEXT)).Split([char]10)
$texts = ($lines | ForEach-Object { '<text>' + [Security.SecurityElement]::Escape($_) + '</text>' }) -join ''
$link = [Security.SecurityElement]::Escape($env:KIVO_LINK)

$xml = New-Object Windows.Data.Xml.Dom.XmlDocument
$xml.LoadXml('<toast activationType=''protocol'' launch=''' + $link + '''><visual><binding template=''ToastGeneric''>' +
    $texts + '</binding></visual></toast>')
$toast = New-Object Windows.UI.Notifications.ToastNotification $xml
$toast.Tag = $env:KIVO_TAG
[Windows.UI.Notifications.ToastNotificationManager]::CreateToastNotifier($env:KIVO_APP_ID).Show($toast)
