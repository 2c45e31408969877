; Ending and starting processes from an elevated installer. The functions use $0 to $9 freely.

!define SE_DEBUG_PRIVILEGE 20
!define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
!define PROCESS_QUERY_END_AND_WAIT 0x101001
!define TOKEN_DUPLICATE 0x2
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

    ; Takes a command line from the stack and starts it with the token of the desktop's shell: as the user who sits at
    ; the computer, who need not be the administrator that let us run. Gives the process's handle, or 0.
    Function ${un}StartAsDesktopUser
        Pop $0
        System::Call 'user32::GetShellWindow() p .r1'
        System::Call 'user32::GetWindowThreadProcessId(p r1, *i .r2)'
        System::Call 'kernel32::OpenProcess(i ${PROCESS_QUERY_LIMITED_INFORMATION}, i 0, i r2) p .r3'
        System::Call 'advapi32::OpenProcessToken(p r3, i ${TOKEN_DUPLICATE}, *p .r4)'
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
        System::Call 'kernel32::CloseHandle(p r3)'
        System::Call 'kernel32::CloseHandle(p r4)'
        System::Call 'kernel32::CloseHandle(p r5)'
    FunctionEnd
!macroend
