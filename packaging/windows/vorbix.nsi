; The Windows installer of Vorbix: per user, into %LOCALAPPDATA%\Programs\Vorbix, where the
; updater may replace every file without administrator rights. Made by make-installer.cmake,
; which gives:
;   VERSION         the release's version, such as 1.8.4
;   SERIAL          its release serial (release.dat)
;   FILES           the include that installs the app folder's files (with the community's
;                   site.ini and release.dat)
;   JOIN_SHORTCUTS  the include of vorbix_make_join_shortcuts
;   ICON            the programs' icon
;   OUTFILE         the installer to write
; Switches: /S silent; /NODESKTOP no desktop shortcut; the uninstaller's /PURGE removes
; the player's settings (data.dat, lng.dat) too.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include ${JOIN_SHORTCUTS}

!define PRODUCT Vorbix
!define PUBLISHER Tarnhold
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorbix"
!define UNINSTALLER "uninstall.exe"
!define START_MENU "$SMPROGRAMS\Vorbix"
; The Start-menu folder of the "Join ..." shortcuts, Vorbix's own.
!define SERVERS_MENU "${START_MENU}\Servers"
; NSIS's exit code of an installation that the script stopped.
!define STOPPED 2

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vorbix"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
; A half-written file is never skipped: the install stops instead.
AllowSkipFiles off
ShowInstDetails show
BrandingText "${PUBLISHER} · ${PRODUCT} ${VERSION}"
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\Vorbix.exe"
!define MUI_FINISHPAGE_RUN_TEXT "$(StartVorbix)"

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; The system's language picks the texts; English elsewhere.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Czech"

LangString ProgramsSection ${LANG_ENGLISH} "Vorbix (Start menu, Join shortcuts)"
LangString ProgramsSection ${LANG_CZECH} "Vorbix (nabídka Start, zástupci Připojit)"
LangString DesktopSection ${LANG_ENGLISH} "Desktop shortcut"
LangString DesktopSection ${LANG_CZECH} "Zástupce na ploše"
LangString UnProgramsSection ${LANG_ENGLISH} "Vorbix programs"
LangString UnProgramsSection ${LANG_CZECH} "Programy Vorbix"
LangString SettingsSection ${LANG_ENGLISH} "My settings (data.dat, lng.dat)"
LangString SettingsSection ${LANG_CZECH} "Moje nastavení (data.dat, lng.dat)"
LangString StartVorbix ${LANG_ENGLISH} "Start Vorbix"
LangString StartVorbix ${LANG_CZECH} "Spustit Vorbix"
LangString Running ${LANG_ENGLISH} "Vorbix is running. Close Vorbix and its updater, then click Retry."
LangString Running ${LANG_CZECH} "Vorbix je spuštěn. Zavřete Vorbix i jeho aktualizaci a klikněte na Opakovat."
LangString StoppedRunning ${LANG_ENGLISH} "Nothing was changed: Vorbix is running."
LangString StoppedRunning ${LANG_CZECH} "Nic nebylo změněno: Vorbix je spuštěn."
LangString NewerInstalled ${LANG_ENGLISH} "$INSTDIR holds a newer release of Vorbix (serial $0) than this installer (serial ${SERIAL}). Nothing was changed."
LangString NewerInstalled ${LANG_CZECH} "Ve složce $INSTDIR je novější vydání Vorbixu (číslo $0), než nese tento instalátor (číslo ${SERIAL}). Nic nebylo změněno."
LangString ForeignFolder ${LANG_ENGLISH} "$INSTDIR holds other files and no Vorbix. Choose an empty folder or one with Vorbix (/D=<folder>)."
LangString ForeignFolder ${LANG_CZECH} "Ve složce $INSTDIR jsou jiné soubory a žádný Vorbix. Zvolte prázdnou složku nebo složku s Vorbixem (/D=<složka>)."
LangString KeptSettings ${LANG_ENGLISH} "Your settings stay in $INSTDIR."
LangString KeptSettings ${LANG_CZECH} "Vaše nastavení zůstává ve složce $INSTDIR."

; Stops the (un)installation with a message, before it has changed anything.
!macro VorbixStop TEXT
    MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
    SetErrorLevel ${STOPPED}
    Quit
!macroend

; Waits until neither program of $INSTDIR runs, asking the player to close them; in silent
; mode, or when the player cancels, stops. A running program's image can be opened for
; writing by nobody, whatever sharing is allowed: the test of the updater too.
!macro VorbixRunningCheck UN
Function ${UN}VorbixWaitUntilClosed
    ${Do}
        StrCpy $R0 ""
        ${ForEach} $R1 1 2 + 1
            ${If} $R1 == 1
                StrCpy $R2 "$INSTDIR\Vorbix.exe"
            ${Else}
                StrCpy $R2 "$INSTDIR\vorbix_update.exe"
            ${EndIf}
            ${If} ${FileExists} $R2
                ; CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ|WRITE|DELETE, NULL,
                ; OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL)
                System::Call "kernel32::CreateFileW(w R2, i 0x40000000, i 7, p 0, i 3, i 0x80, p 0) p .R3 ?e"
                Pop $R4
                ${If} $R3 P= -1
                    ${If} $R4 = 32 ; ERROR_SHARING_VIOLATION
                        StrCpy $R0 $R2
                    ${EndIf}
                ${Else}
                    System::Call "kernel32::CloseHandle(p R3)"
                ${EndIf}
            ${EndIf}
        ${Next}
        ${If} $R0 == ""
            Return
        ${EndIf}
        DetailPrint "$(Running) ($R0)"
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(Running)" /SD IDCANCEL IDRETRY again
        !insertmacro VorbixStop "$(StoppedRunning)"
        again:
    ${Loop}
FunctionEnd
!macroend
!insertmacro VorbixRunningCheck ""
!insertmacro VorbixRunningCheck "un."

!macro VorbixCreateJoinShortcut FILE ARGUMENTS DESCRIPTION
    CreateShortCut "${SERVERS_MENU}\${FILE}.lnk" "$INSTDIR\Vorbix.exe" "${ARGUMENTS}" \
        "$INSTDIR\Vorbix.exe" 0 SW_SHOWNORMAL "" "${DESCRIPTION}"
!macroend

Section "$(ProgramsSection)" ProgramsSection
    SectionIn RO
    Call VorbixWaitUntilClosed
    !include "${FILES}"
    SetOutPath $INSTDIR
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ; The servers of this release only, none an older one had.
    RMDir /r "${SERVERS_MENU}"
    CreateDirectory "${SERVERS_MENU}"
    CreateShortCut "${START_MENU}\Vorbix.lnk" "$INSTDIR\Vorbix.exe"
    !insertmacro VorbixForEachServer VorbixCreateJoinShortcut

    SectionGetSize ${ProgramsSection} $0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vorbix.exe,0"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ReadINIStr $1 "$INSTDIR\site.ini" "Site" "SiteBase"
    ${If} $1 != ""
        WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" $1
    ${EndIf}
SectionEnd

Section "$(DesktopSection)" DesktopSection
    CreateShortCut "$DESKTOP\Vorbix.lnk" "$INSTDIR\Vorbix.exe"
SectionEnd

; After the sections, whose indices it sets.
Function .onInit
    ; A release older than the installed one would lower the serial below which the
    ; updater refuses releases.
    ReadINIStr $0 "$INSTDIR\release.dat" "Setting" "serial"
    ${If} $0 != ""
        System::Int64Op ${SERIAL} - $0
        Pop $1
        StrCpy $1 $1 1
        ${If} $1 == "-"
            !insertmacro VorbixStop "$(NewerInstalled)"
        ${EndIf}
    ${EndIf}
    ; The whole folder belongs to Vorbix (the uninstaller empties it): never one with
    ; someone else's files. An uninstall may have left the player's settings there.
    ${IfNot} ${FileExists} "$INSTDIR\Vorbix.exe"
    ${AndIfNot} ${FileExists} "$INSTDIR\data.dat"
    ${AndIfNot} ${FileExists} "$INSTDIR\lng.dat"
        ${DirState} $INSTDIR $1
        ${If} $1 = 1
            !insertmacro VorbixStop "$(ForeignFolder)"
        ${EndIf}
    ${EndIf}
    ; An earlier install without its desktop shortcut had it declined, or removed.
    ${If} ${FileExists} "$INSTDIR\Vorbix.exe"
    ${AndIfNot} ${FileExists} "$DESKTOP\Vorbix.lnk"
        SectionSetFlags ${DesktopSection} 0
    ${EndIf}
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/NODESKTOP" $2
    ${IfNot} ${Errors}
        SectionSetFlags ${DesktopSection} 0
    ${EndIf}
FunctionEnd

; Empties $INSTDIR but for data.dat and lng.dat when $R5 is "keep"; the folder holds
; nothing but Vorbix's own files, which the programs and their updates wrote too.
Function un.VorbixEmptyFolder
    FindFirst $R0 $R1 "$INSTDIR\*"
    ${DoWhile} $R1 != ""
        ${If} $R1 != "."
        ${AndIf} $R1 != ".."
        ${AndIf} $R1 != "${UNINSTALLER}"
            StrCpy $R3 ""
            ${If} $R5 == "keep"
                ${If} $R1 == "data.dat"
                ${OrIf} $R1 == "lng.dat"
                    StrCpy $R3 "kept"
                ${EndIf}
            ${EndIf}
            ${If} $R3 == ""
                ${If} ${FileExists} "$INSTDIR\$R1\*"
                    RMDir /r "$INSTDIR\$R1"
                ${Else}
                    Delete "$INSTDIR\$R1"
                ${EndIf}
            ${EndIf}
        ${EndIf}
        FindNext $R0 $R1
    ${Loop}
    FindClose $R0
FunctionEnd

Section "un.$(UnProgramsSection)" un.ProgramsSection
    SectionIn RO
    Call un.VorbixWaitUntilClosed
SectionEnd

Section /o "un.$(SettingsSection)" un.SettingsSection
SectionEnd

Function un.onInit
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/PURGE" $2
    ${IfNot} ${Errors}
        SectionSetFlags ${un.SettingsSection} ${SF_SELECTED}
    ${EndIf}
FunctionEnd

; Last, once the choices are known.
Section "-un.Remove"
    ${If} ${SectionIsSelected} ${un.SettingsSection}
        StrCpy $R5 ""
    ${Else}
        StrCpy $R5 "keep"
    ${EndIf}
    Call un.VorbixEmptyFolder
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir $INSTDIR
    ${If} ${FileExists} "$INSTDIR\*"
        DetailPrint "$(KeptSettings)"
    ${EndIf}

    RMDir /r "${SERVERS_MENU}"
    Delete "${START_MENU}\Vorbix.lnk"
    RMDir "${START_MENU}"
    Delete "$DESKTOP\Vorbix.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
