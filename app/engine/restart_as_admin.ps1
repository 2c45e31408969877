# Starts the program elevated. Fails when the user refuses.
$ErrorActionPreference = 'Stop'
Start-Process -FilePath $env:KIVO_PROGRAM -ArgumentList '--restart' -Verb RunAs
