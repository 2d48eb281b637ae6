; The Windows installer: puts vis_kavex3.dll and its read-me into the
; player's Plugins folder and registers an uninstaller.
;
;   makensis -DVERSION=3.05 -DFILE_VERSION=3.5.0.0 -DDLL=path\vis_kavex3.dll -DREADME=path\README.txt -DLICENSE=path\LICENSE.txt -DARTWORK=folder
;            -DOUTFILE=path\setup.exe -DHOME_PAGE=URL -DMIRROR_PAGE=URL -DEMAIL_ADDRESS=ADDRESS selvarinth.nsi
;
; The player's folder is found, in this order, as the first that holds
; winamp.exe: the default value of HKCU\Software\Winamp; the folder of
; UninstallString under HKLM\...\Uninstall\Winamp (32-bit view); the usual
; Program Files (x86)\Winamp. The user may change it; a folder without
; winamp.exe is refused. /S installs silently into the folder found or the
; one given by /D=; /CURRENT also makes Selvarinth the current visualisation.
; Exit codes: 0 installed, 1 cancelled, 2 refused (the reason on stderr in
; silent mode, in a message box otherwise).

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "Sections.nsh"

!define PRODUCT "Selvarinth"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Selvarinth"
!define UNINSTALLER "Selvarinth-uninstall.exe"
!define README_NAME "Selvarinth-README.txt"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; Left empty so that .onInit can tell whether /D= gave a folder.
InstallDir ""
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show

VIProductVersion "${FILE_VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "LegalCopyright" "The Selvarinth developers"

Var Reason
; Who says it: "selvarinth-setup" or "selvarinth-uninstall".
Var Speaker

; The plug-in's own pictures, drawn from its frame, in place of the
; installer system's: the icon, the pages' header and the last page's side.
!define MUI_ICON "${ARTWORK}/selvarinth.ico"
!define MUI_UNICON "${ARTWORK}/selvarinth.ico"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${ARTWORK}/header.bmp"
!define MUI_HEADERIMAGE_UNBITMAP "${ARTWORK}/header.bmp"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${ARTWORK}/side.bmp"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_LICENSEPAGE_TEXT_TOP "${PRODUCT} is free software under the GNU General Public License, version 3 or later."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You may use ${PRODUCT} freely. The licence's terms apply when you pass it on, changed or not. Click Next to go on."
!define MUI_LICENSEPAGE_BUTTON "&Next >"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup will install ${PRODUCT} into the Plugins folder of the Winamp player in the folder below. To use another copy of the player, choose its folder (the one that holds winamp.exe)."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Winamp folder"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!define MUI_PAGE_HEADER_TEXT "Choose the Winamp Folder"
!define MUI_PAGE_HEADER_SUBTEXT "Choose the folder of the Winamp player that gets ${PRODUCT}."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
; The last page: restart the player, and where to choose the plug-in when it
; was not made the current visualisation.
Var FinishText
!define MUI_PAGE_CUSTOMFUNCTION_PRE FinishPre
!define MUI_FINISHPAGE_TITLE "${PRODUCT} is installed"
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\Plugins\${README_NAME}"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the read-me"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} will be removed from the Winamp player's Plugins folder below: vis_kavex3.dll, ${README_NAME} and this uninstaller. plugin.ini, the plug-in's settings, stays there."
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Plugins folder:"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
; The folder asked for is the player's, not one to install into.
LangString ^DirBrowseText ${LANG_ENGLISH} "Select the folder of the Winamp player (the one that holds winamp.exe):"

; Says why the install cannot go on and ends it with exit code 2: a message box,
; or in silent mode a line on the standard error.
!macro Refuse
  ${If} ${Silent}
    System::Call 'kernel32::GetStdHandle(i -12) p .r9'
    ${If} $9 P<> 0
    ${AndIf} $9 P<> -1
      FileWrite $9 "$Speaker: $Reason$\r$\n"
    ${EndIf}
  ${Else}
    MessageBox MB_OK|MB_ICONSTOP "$Reason"
  ${EndIf}
  SetErrorLevel 2
  Quit
!macroend

; $0: a folder that holds winamp.exe, or "" when the candidate in $0 does not.
Function KeepIfPlayer
  ${If} $0 == ""
  ${OrIfNot} ${FileExists} "$0\winamp.exe"
    StrCpy $0 ""
  ${EndIf}
FunctionEnd

Function FindPlayer
  ReadRegStr $0 HKCU "Software\Winamp" ""
  Call KeepIfPlayer
  ${If} $0 == ""
    SetRegView 32
    ReadRegStr $1 HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp" "UninstallString"
    SetRegView lastused
    ; The command may be quoted and is followed by the uninstaller's name: keep its folder.
    StrCpy $2 $1 1
    ${If} $2 == '"'
      StrCpy $1 $1 "" 1
      ${WordFind} $1 '"' "+1" $1
    ${EndIf}
    ${If} $1 != ""
      ${GetParent} $1 $0
    ${EndIf}
    Call KeepIfPlayer
  ${EndIf}
  ${If} $0 == ""
    StrCpy $0 "$PROGRAMFILES32\Winamp"
  ${EndIf}
  StrCpy $INSTDIR $0
FunctionEnd

; Refuses a folder without the player.
Function CheckPlayer
  ${IfNot} ${FileExists} "$INSTDIR\winamp.exe"
    StrCpy $Reason "$INSTDIR is not the Winamp player's folder: it has no winamp.exe. Choose the folder where Winamp is installed."
    !insertmacro Refuse
  ${EndIf}
FunctionEnd

Function DirectoryLeave
  ${IfNot} ${FileExists} "$INSTDIR\winamp.exe"
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR is not the Winamp player's folder: it has no winamp.exe. Choose the folder where Winamp is installed."
    Abort
  ${EndIf}
FunctionEnd

; The player keeps its settings in winamp.ini next to winamp.exe, unless
; paths.ini there names another folder, or it lives in the user's profile.
Function PlayerIni
  ReadINIStr $1 "$INSTDIR\paths.ini" "Winamp" "inidir"
  ${If} $1 != ""
    ${WordReplace} $1 "{26}" "$APPDATA" "+" $1
    ${WordReplace} $1 "{28}" "$LOCALAPPDATA" "+" $1
    StrCpy $0 "$1\winamp.ini"
  ${ElseIf} ${FileExists} "$INSTDIR\winamp.ini"
    StrCpy $0 "$INSTDIR\winamp.ini"
  ${ElseIf} ${FileExists} "$APPDATA\Winamp\winamp.ini"
    StrCpy $0 "$APPDATA\Winamp\winamp.ini"
  ${Else}
    StrCpy $0 "$INSTDIR\winamp.ini"
  ${EndIf}
FunctionEnd

Section "Selvarinth plug-in (vis_kavex3.dll)" SecPlugin
  SectionIn RO
  Call CheckPlayer
  ; The steps on the way (a probe, temporary names, renames) are not listed:
  ; the details show the files installed and the setting changed.
  SetDetailsPrint none
  StrCpy $R9 "$INSTDIR\Plugins"
  ; The files are written under temporary names first and renamed into place
  ; only when all of them are there, so a failure leaves no partial install.
  CreateDirectory $R9
  ClearErrors
  FileOpen $0 "$R9\selvarinth-setup.probe" w
  ${If} ${Errors}
    StrCpy $Reason "Cannot write into $R9 (read-only, or Windows needs an administrator for it). Nothing was installed."
    !insertmacro Refuse
  ${EndIf}
  FileClose $0
  Delete "$R9\selvarinth-setup.probe"

  SetOutPath $R9
  ClearErrors
  File "/oname=vis_kavex3.dll.selvarinth-new" "${DLL}"
  File "/oname=${README_NAME}.selvarinth-new" "${README}"
  WriteUninstaller "$R9\${UNINSTALLER}.selvarinth-new"
  ${If} ${Errors}
    Call RemoveNewFiles
    StrCpy $Reason "Cannot write the plug-in's files into $R9. Nothing was installed."
    !insertmacro Refuse
  ${EndIf}
  ; An older copy goes away first; a DLL the running player holds cannot.
  Delete "$R9\vis_kavex3.dll"
  ${If} ${FileExists} "$R9\vis_kavex3.dll"
    Call RemoveNewFiles
    StrCpy $Reason "Cannot replace $R9\vis_kavex3.dll: close Winamp and run Setup again. Nothing was installed."
    !insertmacro Refuse
  ${EndIf}
  Delete "$R9\${README_NAME}"
  Delete "$R9\${UNINSTALLER}"
  Rename "$R9\vis_kavex3.dll.selvarinth-new" "$R9\vis_kavex3.dll"
  Rename "$R9\${README_NAME}.selvarinth-new" "$R9\${README_NAME}"
  Rename "$R9\${UNINSTALLER}.selvarinth-new" "$R9\${UNINSTALLER}"
  SetDetailsPrint both
  DetailPrint "Installed $R9\vis_kavex3.dll"
  DetailPrint "Installed $R9\${README_NAME}"
  DetailPrint "Installed $R9\${UNINSTALLER}"
  SetDetailsPrint none

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION} (Winamp visualisation plug-in)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Selvarinth developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$R9"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$R9\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$R9\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$R9\${UNINSTALLER}",0'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOME_PAGE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "${HOME_PAGE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLUpdateInfo" "${MIRROR_PAGE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Contact" "${EMAIL_ADDRESS}"
  ; The size of the files installed, in KiB.
  ${GetSize} "$R9" "/M=vis_kavex3.dll /S=0K /G=0" $0 $1 $2
  ${GetSize} "$R9" "/M=${README_NAME} /S=0K /G=0" $1 $2 $3
  IntOp $0 $0 + $1
  ${GetSize} "$R9" "/M=${UNINSTALLER} /S=0K /G=0" $1 $2 $3
  IntOp $0 $0 + $1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  SetDetailsPrint both
SectionEnd

; Only the player's choice of visualisation changes: no other plug-in's settings.
; The choice it replaces is kept in the uninstall entry, for the uninstaller
; to put back (a second install keeps the first one's).
Section /o "Make Selvarinth the current visualisation" SecCurrent
  Call PlayerIni
  ReadINIStr $1 $0 "Winamp" "visplugin_name"
  ${If} $1 != "vis_kavex3.dll"
    ReadINIStr $2 $0 "Winamp" "visplugin_num"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "PlayerIni" "$0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousVisPluginName" "$1"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousVisPluginNum" "$2"
  ${EndIf}
  WriteINIStr $0 "Winamp" "visplugin_name" "vis_kavex3.dll"
  WriteINIStr $0 "Winamp" "visplugin_num" "0"
  DetailPrint "Selvarinth is now the current visualisation (in $0)"
SectionEnd

Function FinishPre
  ${If} ${SectionIsSelected} ${SecCurrent}
    StrCpy $FinishText "Restart Winamp to see ${PRODUCT}: it is the player's current visualisation."
  ${Else}
    StrCpy $FinishText "Restart Winamp, then choose $\"Kavex's Plugs v3.05$\" under Options, Preferences, Plug-ins, Visualization to see ${PRODUCT}."
  ${EndIf}
FunctionEnd

Function RemoveNewFiles
  Delete "$R9\vis_kavex3.dll.selvarinth-new"
  Delete "$R9\${README_NAME}.selvarinth-new"
  Delete "$R9\${UNINSTALLER}.selvarinth-new"
FunctionEnd

; The uninstaller sits in the Plugins folder, so $INSTDIR is that folder. It
; removes the files it installed and its entry, and leaves plugin.ini (the
; plug-in's settings) as it is; run again, it finds nothing to remove. The
; DLL goes first: a DLL the running player holds cannot, and then nothing
; is removed and the uninstaller says so (exit code 2). The player's earlier
; choice of visualisation comes back when the player still names Selvarinth.
Section "Uninstall"
  StrCpy $Speaker "selvarinth-uninstall"
  SetDetailsPrint none
  Delete "$INSTDIR\vis_kavex3.dll"
  ${If} ${FileExists} "$INSTDIR\vis_kavex3.dll"
    StrCpy $Reason "Cannot remove $INSTDIR\vis_kavex3.dll: close Winamp and run the uninstaller again. Nothing was removed."
    !insertmacro Refuse
  ${EndIf}
  Delete "$INSTDIR\${README_NAME}"
  Delete "$INSTDIR\${UNINSTALLER}"
  SetDetailsPrint both
  DetailPrint "Removed $INSTDIR\vis_kavex3.dll"
  DetailPrint "Removed $INSTDIR\${README_NAME}"
  DetailPrint "Removed $INSTDIR\${UNINSTALLER}"
  SetDetailsPrint none
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "PlayerIni"
    ${If} $1 != ""
      ReadINIStr $2 $1 "Winamp" "visplugin_name"
      ${If} $2 == "vis_kavex3.dll"
        ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "PreviousVisPluginName"
        ReadRegStr $3 HKLM "${UNINSTALL_KEY}" "PreviousVisPluginNum"
        ${If} $2 == ""
          DeleteINIStr $1 "Winamp" "visplugin_name"
          DeleteINIStr $1 "Winamp" "visplugin_num"
        ${Else}
          WriteINIStr $1 "Winamp" "visplugin_name" "$2"
          ${If} $3 == ""
            DeleteINIStr $1 "Winamp" "visplugin_num"
          ${Else}
            WriteINIStr $1 "Winamp" "visplugin_num" "$3"
          ${EndIf}
        ${EndIf}
        SetDetailsPrint both
        DetailPrint "The player's visualisation is $2 again (in $1)"
        SetDetailsPrint none
      ${EndIf}
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
  SetDetailsPrint both
  DetailPrint "plugin.ini, the plug-in's settings, stays in $INSTDIR"
SectionEnd

Function .onInit
  StrCpy $Speaker "selvarinth-setup"
  ${If} $INSTDIR == ""
    Call FindPlayer
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/CURRENT" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecCurrent} ${SF_SELECTED}
  ${EndIf}
  ${If} ${Silent}
    Call CheckPlayer
  ${EndIf}
FunctionEnd
