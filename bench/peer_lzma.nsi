; The peer installer's side of the LZMA comparison in bench/run.sh: the
; example package's three files (screensaver, readme, licence) and its two
; pages (licence, folder), compressed as the peer's authors would ship it:
; solid LZMA. The installation makes the same entries as peer_small.nsi.
;
;   makensis -DTARGET=amd64-unicode -DNAME=Aurora -DSCREENSAVER=Aurora.scr
;            -DSAVER=Aurora.scr -DREADME=readme.txt -DLICENSE=license.txt
;            -DOUT=peer-setup.exe bench/peer_lzma.nsi
Unicode true
Target ${TARGET}
SetCompressor /SOLID lzma
CRCCheck on
Name "${NAME}"
OutFile "${OUT}"
InstallDir "C:\${NAME}"
RequestExecutionLevel admin
ShowInstDetails nevershow
LicenseData "${LICENSE}"

Page license
Page directory
Page instfiles

!define ENTRY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NAME}"

Section
  SetOutPath "$INSTDIR"
  File "/oname=${SAVER}" "${SCREENSAVER}"
  File "/oname=${NAME} Readme.txt" "${README}"
  WriteUninstaller "$INSTDIR\uninstall ${NAME}.exe"
  WriteRegStr HKLM "${ENTRY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${ENTRY}" "UninstallString" '"$INSTDIR\uninstall ${NAME}.exe"'
  WriteRegStr HKLM "${ENTRY}" "DisplayIcon" "$INSTDIR\${SAVER}"
  WriteRegStr HKLM "${ENTRY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${ENTRY}" "EstimatedSize" 100
  WriteRegDWORD HKLM "${ENTRY}" "NoModify" 1
  WriteRegDWORD HKLM "${ENTRY}" "NoRepair" 1
  CreateDirectory "$SMPROGRAMS\${NAME}"
  CreateShortcut "$SMPROGRAMS\${NAME}\Preview ${NAME}.lnk" "$INSTDIR\${SAVER}"
  CreateShortcut "$SMPROGRAMS\${NAME}\Readme.lnk" "$INSTDIR\${NAME} Readme.txt"
  CreateShortcut "$SMPROGRAMS\${NAME}\Uninstall ${NAME}.lnk" "$INSTDIR\uninstall ${NAME}.exe"
  CreateShortcut "$DESKTOP\Preview ${NAME}.lnk" "$INSTDIR\${SAVER}"
  WriteRegStr HKCU "Software\Lumivane\${NAME}" "FileName_" "$INSTDIR\${SAVER}"
  ExecShell "install" "$INSTDIR\${SAVER}"
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\${SAVER}"
  Delete "$INSTDIR\${NAME} Readme.txt"
  Delete "$INSTDIR\uninstall ${NAME}.exe"
  RMDir "$INSTDIR"
SectionEnd
