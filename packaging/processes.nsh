; Ending and starting processes, and acting as the desktop user, from an elevated installer. The functions use $0 to
; $9 freely.

!define SE_DEBUG_PRIVILEGE 20
!define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
!define PROCESS_QUERY_END_AND_WAIT 0x101001
!define TOKEN_DUPLICATE_AND_QUERY 0xA
!define TOKEN_USER 1
!define TOKEN_USER_BYTES 256
!define MAXIMUM_ALLOWED 0x2000000
!define PROCESS_LIST_BYTES 65536
!define STARTUPINFO_BYTES 104

!macro ProcessFunctions un
    ; Takes a text from the stack and ends every other process whose program's path begins with it. A name alone would
    ; also hit another product's xray.exe.
    Function ${un}EndProcesses
        Pop $0
        StrLen $1 $0
        System::Call 'ntdll::RtlAdjustPrivilege(i ${SE_DEBUG_PRIVILEGE}, i 1, i 0, *i)'  ; For other users' processes.
        System::Call 'kernel32::GetCurrentProcessId() i .r9'
        System::Alloc ${PROCESS_LIST_BYTES}
        Pop $2
        System::Call 'kernel32::K32EnumProcesses(p r2, i ${PROCESS_LIST_BYTES}, *i .r3)'
        ${DoWhile} $3 > 0
            IntOp $3 $3 - 4
            IntPtrOp $4 $2 + $3
            System::Call '*$4(i .r5)'
            System::Call 'kernel32::OpenProcess(i ${PROCESS_QUERY_END_AND_WAIT}, i 0, i r5) p .r6'
            System::Call 'kernel32::QueryFullProcessImageNameW(p r6, i 0, w .r7, *i ${NSIS_MAX_STRLEN}) i .r8'
            StrCpy $7 $7 $1
            ${If} $8 <> 0
            ${AndIf} $7 == $0
            ${AndIf} $5 <> $9
                System::Call 'kernel32::TerminateProcess(p r6, i 1)'
                System::Call 'kernel32::WaitForSingleObject(p r6, i 10000)'
            ${EndIf}
            System::Call 'kernel32::CloseHandle(p r6)'
        ${Loop}
        System::Free $2
    FunctionEnd

    ; Gives in $4 the token of the desktop's shell, or 0: the user who sits at the computer, who need not be the
    ; administrator that let us run. Uses only $1 to $4; the caller closes the token.
    Function ${un}OpenDesktopUserToken
        StrCpy $4 0
        System::Call 'user32::GetShellWindow() p .r1'
        System::Call 'user32::GetWindowThreadProcessId(p r1, *i .r2)'
        System::Call 'kernel32::OpenProcess(i ${PROCESS_QUERY_LIMITED_INFORMATION}, i 0, i r2) p .r3'
        System::Call 'advapi32::OpenProcessToken(p r3, i ${TOKEN_DUPLICATE_AND_QUERY}, *p .r4)'
        System::Call 'kernel32::CloseHandle(p r3)'
    FunctionEnd

    ; Takes a command line from the stack and starts it as the desktop user. Gives the process's handle, or 0.
    Function ${un}StartAsDesktopUser
        Pop $0
        Call ${un}OpenDesktopUserToken
        System::Call 'advapi32::DuplicateTokenEx(p r4, i ${MAXIMUM_ALLOWED}, p 0, i 2, i 1, *p .r5) i .r8'

        System::Alloc ${STARTUPINFO_BYTES}
        Pop $6
        System::Call '*$6(i ${STARTUPINFO_BYTES})'
        System::Call '*(p 0, p 0, i 0, i 0) p .r7'  ; PROCESS_INFORMATION
        ${If} $8 <> 0
            System::Call 'advapi32::CreateProcessWithTokenW(p r5, i 0, p 0, w r0, i 0, p 0, p 0, p r6, p r7)'
        ${EndIf}
        System::Call '*$7(p .r0, p .r1)'
        Push $0

        System::Free $6
        System::Free $7
        System::Call 'kernel32::CloseHandle(p r1)'
        System::Call 'kernel32::CloseHandle(p r4)'
        System::Call 'kernel32::CloseHandle(p r5)'
    FunctionEnd
!macroend

; Only the uninstaller needs it. Gives the key of the desktop user's hive under HKU, their SID, or an empty text
; when there is no desktop.
Function un.DesktopUserSid
    Call un.OpenDesktopUserToken
    StrCpy $0 ""
    System::Alloc ${TOKEN_USER_BYTES}
    Pop $5
    System::Call 'advapi32::GetTokenInformation(p r4, i ${TOKEN_USER}, p r5, i ${TOKEN_USER_BYTES}, *i .r6) i .r7'
    ${If} $7 <> 0
        System::Call '*$5(p .r6)'
        System::Call 'advapi32::ConvertSidToStringSidW(p r6, *p .r8) i .r7'
        ${If} $7 <> 0
            System::Call 'kernel32::lstrcpynW(w .r0, p r8, i ${NSIS_MAX_STRLEN})'
            System::Call 'kernel32::LocalFree(p r8)'
        ${EndIf}
    ${EndIf}
    System::Free $5
    System::Call 'kernel32::CloseHandle(p r4)'
    Push $0
FunctionEnd
