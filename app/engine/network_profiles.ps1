Get-NetConnectionProfile | ForEach-Object { "$($_.InterfaceIndex) $($_.NetworkCategory)" }
