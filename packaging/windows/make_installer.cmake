# Makes the Windows installer (installer.nsi) from a staged install tree with Debian's makensis:
#   cmake -DSTAGE=DIR -DVERSION=X.Y.Z -DPRODUCT=NAME -DPUBLISHER=NAME -DOUTPUT=FILE.exe
#         -P make_installer.cmake
# The installer ships every file below STAGE, and its uninstaller removes exactly those: the
# list is written here, beside STAGE, from what the stage holds.
foreach(input STAGE VERSION PRODUCT PUBLISHER OUTPUT)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "make_installer.cmake: -D${input}=... is missing")
  endif()
endforeach()
find_program(MAKENSIS makensis REQUIRED)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
if(NOT files)
  message(FATAL_ERROR "make_installer.cmake: ${STAGE} holds no file")
endif()
list(SORT files)
set(shipped_files "")
set(folders "")
foreach(file IN LISTS files)
  cmake_path(GET file PARENT_PATH folder)
  cmake_path(GET file FILENAME name)
  string(REPLACE "/" "\\" windows_folder "${folder}")
  string(APPEND shipped_files "  !insertmacro \${ACTION} \"\${BASE}\" \"${windows_folder}\" \"${name}\"\n")
  # Every folder up to the top, so the deepest can be removed first.
  while(folder)
    list(APPEND folders ${folder})
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders)
set(shipped_folders "")
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" windows_folder "${folder}")
  string(APPEND shipped_folders "  !insertmacro \${ACTION} \"\${BASE}\" \"${windows_folder}\"\n")
endforeach()

set(list_file ${STAGE}.files.nsh)
cmake_path(GET OUTPUT PARENT_PATH output_folder)
file(MAKE_DIRECTORY ${output_folder})
file(WRITE ${list_file} "; The files of ${STAGE}, written by make_installer.cmake.
!macro ShippedFiles ACTION BASE
${shipped_files}!macroend
!macro ShippedFolders ACTION BASE
${shipped_folders}!macroend
")

execute_process(
  COMMAND ${MAKENSIS} -V2 -NOCD -DVUVEZA_VERSION=${VERSION} -DVUVEZA_PRODUCT=${PRODUCT}
          -DVUVEZA_PUBLISHER=${PUBLISHER} -DVUVEZA_STAGE=${STAGE} -DVUVEZA_FILES=${list_file}
          -DVUVEZA_OUTPUT=${OUTPUT} ${CMAKE_CURRENT_LIST_DIR}/installer.nsi
  RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "makensis could not make ${OUTPUT}")
endif()
