; The Windows installer, vuveza-setup-VERSION.exe: puts the component, the tools and
; default.ini under Program Files, registers the component as regsvr32 does (its
; DllRegisterServer), and writes the uninstall entry of Apps & Features and an uninstaller that
; unregisters the component and removes every file and key the installer made.
;
; Made by make_installer.cmake, which gives these defines:
;   VUVEZA_VERSION    the project's version, X.Y.Z
;   VUVEZA_PRODUCT    the product's name, VUVEZA_PUBLISHER its publisher
;   VUVEZA_STAGE      the staged install tree (cmake --install of the components component and
;                     overlay), whose files the installer ships
;   VUVEZA_FILES      a list of those files: the macros ShippedFiles and ShippedFolders
;   VUVEZA_OUTPUT     the installer to write
;
; /S installs or uninstalls silently, /D=FOLDER (last on the command line) names the folder.
; Exit status: 0 installed, 3 the component did not register (then nothing of the product is
; left, not even an older installation it replaced), and NSIS's own 1 (cancelled) and 2
; (stopped). An older installation is replaced: its files go, wherever it was installed, before
; the new ones are put in place. Nothing read from outside (the command line, the registry) is
; ever run: the only code called is the DllRegisterServer of the DLL just installed.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include FileFunc.nsh
!include LogicLib.nsh
!include "${VUVEZA_FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${VUVEZA_PRODUCT}"
!define COMPONENT_DLL "bin\VisualDicomInfo.dll"
!define EXIT_NOT_REGISTERED 3

Name "${VUVEZA_PRODUCT} ${VUVEZA_VERSION}"
OutFile "${VUVEZA_OUTPUT}"
InstallDir "$PROGRAMFILES\${VUVEZA_PUBLISHER}\Visual DICOM Info"
; An upgrade goes where the older version is, unless /D or the user says otherwise.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VUVEZA_VERSION}.0"
VIAddVersionKey "ProductName" "${VUVEZA_PRODUCT}"
VIAddVersionKey "CompanyName" "${VUVEZA_PUBLISHER}"
VIAddVersionKey "FileDescription" "${VUVEZA_PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VUVEZA_VERSION}"
VIAddVersionKey "ProductVersion" "${VUVEZA_VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) ${VUVEZA_PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; What ShippedFiles and ShippedFolders call for each file and folder below a base folder.
!macro PutFile BASE FOLDER NAME
  SetOutPath "${BASE}\${FOLDER}"
  File "${VUVEZA_STAGE}/${FOLDER}/${NAME}"
!macroend
!macro RemoveFile BASE FOLDER NAME
  Delete "${BASE}\${FOLDER}\${NAME}"
!macroend
!macro RemoveFolder BASE FOLDER
  RMDir "${BASE}\${FOLDER}"
!macroend

; Takes the files and folders of an installation away, the folder itself once it is empty, and
; the publisher's folder under Program Files once nothing else of it is there.
!macro RemoveInstallation BASE
  !insertmacro ShippedFiles RemoveFile "${BASE}"
  Delete "${BASE}\uninstall.exe"
  !insertmacro ShippedFolders RemoveFolder "${BASE}"
  RMDir "${BASE}"
  RMDir "$PROGRAMFILES\${VUVEZA_PUBLISHER}"
!macroend

Section "Install"
  ; An older installation's files go, wherever they are; only the files this version ships are
  ; named, and only deleted. Its classes are the same CLSID and ProgIDs, which the new DLL's
  ; registration writes anew.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    DetailPrint "Replacing the installation in $0"
    !insertmacro RemoveInstallation "$0"
  ${EndIf}

  !insertmacro ShippedFiles PutFile "$INSTDIR"
  SetOutPath "$INSTDIR"

  ClearErrors
  RegDLL "$INSTDIR\${COMPONENT_DLL}"
  ${If} ${Errors}
    ; A failed DllRegisterServer takes back the keys it wrote. The files go too, and the entry
    ; of an installation replaced above, whose files are gone: nothing of the product is left.
    !insertmacro RemoveInstallation "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    MessageBox MB_ICONSTOP "The component $INSTDIR\${COMPONENT_DLL} could not be registered, \
        so nothing was installed." /SD IDOK
    SetErrorLevel ${EXIT_NOT_REGISTERED}
    Abort "The component did not register: nothing was installed."
  ${EndIf}

  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${VUVEZA_PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VUVEZA_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${VUVEZA_PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  UnRegDLL "$INSTDIR\${COMPONENT_DLL}"
  !insertmacro RemoveInstallation "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
