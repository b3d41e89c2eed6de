; The French installer of Pivaro for 64-bit Windows, made by scripts/windows:
;   makensis -DVERSION=x.y.z -DPUBLISHER=<name> -DICON=<pivaro.ico> -DSIZE=<KiB>
;            -DFILES=<list.nsh> -DUNFILES=<list.nsh> -DOUTFILE=<setup.exe> pivaro.nsi
; The program goes to Program Files; each user's reference database, reports
; and PES files live in %APPDATA%\Pivaro, which the uninstaller leaves alone.
Unicode true
; Wine and Windows on x64 both start a 64-bit installer; it writes to the
; 64-bit Program Files and registry without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pivaro"

Name "Pivaro ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Pivaro"
InstallDirRegKey HKLM "Software\Pivaro" "InstallDir"
BrandingText "Pivaro ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1036 "ProductName" "Pivaro"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "CompanyName" "Pivaro"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de Pivaro ${VERSION}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "© 2026 Équipe Pivaro"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"

!define MUI_ABORTWARNING
; Started by Explorer, Pivaro runs as the user who is logged on, not with the
; installer's administrator rights (which would make the administrator's
; data folder at its first start).
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Lancer Pivaro"
!define MUI_FINISHPAGE_RUN_FUNCTION StartAsUser
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\pivaro.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Lire le guide de l'utilisateur"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Pivaro va être retiré de cet ordinateur. Les données de chaque utilisateur \
  (référentiel, rapports, fichiers PES) sont conservées : dans son dossier %APPDATA%\Pivaro \
  (C:\Users\<utilisateur>\AppData\Roaming\Pivaro) et, pour les fichiers PES, là où il les range."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Function StartAsUser
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\pivaro.exe"'
FunctionEnd

Section "Pivaro"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts Pivaro in the user's documents folder (expanded when it is used).
  StrCpy $OUTDIR "%USERPROFILE%\Documents"
  CreateShortCut "$SMPROGRAMS\Pivaro.lnk" "$INSTDIR\pivaro.exe" "" "$INSTDIR\pivaro.exe" 0 \
    SW_SHOWNORMAL "" "Convertir les relevés de carte achat en fichiers PES Facture"
  WriteRegStr HKLM "Software\Pivaro" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Pivaro"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pivaro.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there goes: anything else in the folder stays,
; and so does every user's %APPDATA%\Pivaro.
Section "Uninstall"
  SetShellVarContext all
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Pivaro.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Pivaro"
  DetailPrint "Les données des utilisateurs (référentiel, rapports, fichiers PES) sont conservées dans leur dossier %APPDATA%\Pivaro."
SectionEnd
