; The installer and the uninstaller. release.py defines VERSION, FILES (the program folder's contents), ICON and OUTPUT.

Target amd64-unicode
Name KivoVPN
OutFile "${OUTPUT}"
RequestExecutionLevel admin
ManifestDPIAware true
AllowSkipFiles off
BrandingText "KivoVPN ${VERSION}"

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh
!include processes.nsh

!define SERVICE KivoVPNService
!define SERVICE_SETUP 'binPath= "\"$INSTDIR\kivovpn-service.exe\"" start= auto DisplayName= KivoVPN'
!define UNINSTALL_KEY Software\Microsoft\Windows\CurrentVersion\Uninstall\KivoVPN
!define RUN_KEY Software\Microsoft\Windows\CurrentVersion\Run
!define SCHEME_KEY Software\Classes\kivo

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE English
!insertmacro MUI_LANGUAGE Russian

LangString ServiceFailed ${LANG_ENGLISH} "The KivoVPN service did not start. Restart Windows and run the installer again."
LangString ServiceFailed ${LANG_RUSSIAN} "Служба KivoVPN не запустилась. Перезагрузите Windows и запустите установщик ещё раз."

; Leaves the exit code in $0.
!macro SystemTool name arguments
    nsExec::Exec `"$SYSDIR\${name}.exe" ${arguments}`
    Pop $0
!macroend

!macro SharedFunctions un
    !insertmacro ProcessFunctions "${un}"

    Function ${un}Initialize
        ; Never the user's choice: the service runs what lies here as SYSTEM, so only administrators may write to it.
        StrCpy $INSTDIR "$PROGRAMFILES64\KivoVPN"
        SetShellVarContext all

        ${GetParameters} $0
        ClearErrors
        ${GetOptions} $0 /SILENT $1
        ${IfNot} ${Errors}
            SetSilent silent
        ${EndIf}
    FunctionEnd

    ; Frees every file, and leaves no system proxy that points at a core which is gone.
    Function ${un}StopProduct
        Push "$INSTDIR\kivovpn.exe"  ; First, or it would start new cores.
        Call ${un}EndProcesses
        !insertmacro SystemTool net "stop ${SERVICE}"
        Push "$INSTDIR\"
        Call ${un}EndProcesses

        Push '"$INSTDIR\kivovpn.exe" --restore-proxy'
        Call ${un}StartAsDesktopUser
        Pop $0
        ${If} $0 P<> 0
            System::Call 'kernel32::WaitForSingleObject(p r0, i 10000)'
            System::Call 'kernel32::CloseHandle(p r0)'
        ${Else}
            ExecWait '"$INSTDIR\kivovpn.exe" --restore-proxy'
        ${EndIf}
    FunctionEnd
!macroend

!insertmacro SharedFunctions ""
!insertmacro SharedFunctions un.

Function .onInit
    Call Initialize
FunctionEnd

Function un.onInit
    Call un.Initialize
FunctionEnd

Section
    SetAutoClose true
    ${If} ${FileExists} "$INSTDIR\*"
        Call StopProduct
        RMDir /r "$INSTDIR\data"  ; A plug-in of an older version would still be loaded.
    ${EndIf}

    SetOutPath "$INSTDIR"
    File /r "${FILES}/*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\KivoVPN.lnk" "$INSTDIR\kivovpn.exe"

    ; No DisplayVersion: a file update would leave it stale.
    WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayName KivoVPN
    WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\kivovpn.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoModify 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoRepair 1

    !insertmacro SystemTool sc `create ${SERVICE} ${SERVICE_SETUP}`
    ${If} $0 != 0
        !insertmacro SystemTool sc `config ${SERVICE} ${SERVICE_SETUP}`
    ${EndIf}
    !insertmacro SystemTool net "start ${SERVICE}"
    ${If} $0 != 0
        SetErrorLevel 2
        MessageBox MB_OK|MB_ICONEXCLAMATION "$(ServiceFailed)" /SD IDOK
    ${EndIf}

    Push '"$INSTDIR\kivovpn.exe"'
    Call StartAsDesktopUser
    Pop $0
    ${If} $0 P= 0
        Exec '"$WINDIR\explorer.exe" "$INSTDIR\kivovpn.exe"'  ; Explorer does not pass our rights on either.
    ${EndIf}
SectionEnd

; The user's settings stay, for a later installation.
Section Uninstall
    Call un.StopProduct
    !insertmacro SystemTool sc "delete ${SERVICE}"
    !insertmacro SystemTool netsh `advfirewall firewall delete rule name="KivoVPN LAN"`

    ; The app wrote these for the user who ran it: the one at the desktop, who need not be the administrator that runs
    ; us. Without a desktop, ours are the only ones known.
    Call un.DesktopUserSid
    Pop $0
    ${If} $0 != ""
        DeleteRegValue HKU "$0\${RUN_KEY}" KivoVPN
        DeleteRegKey HKU "$0\${SCHEME_KEY}"
    ${Else}
        DeleteRegValue HKCU "${RUN_KEY}" KivoVPN
        DeleteRegKey HKCU "${SCHEME_KEY}"
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    Delete "$SMPROGRAMS\KivoVPN.lnk"
    RMDir /r /REBOOTOK "$INSTDIR"
SectionEnd
