Start-Process -FilePath $env:KIVO_INSTALLER -ArgumentList '/SILENT'
