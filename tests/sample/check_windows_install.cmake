# Installs the Windows build into PREFIX and checks what a Windows host or user needs is there.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file bin/VisualDicomInfo.dll bin/vuveza-overlay.exe share/vuveza/default.ini
             include/vuveza/vuveza/VisualDicomInfo.h include/vuveza/vuveza/DisplayEntity.h
             include/vuveza/vuveza/HostDataSet.h include/vuveza/platform/win32.h
             include/vuveza/platform/component_library.h lib/libvuveza_platform.a)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "${file} is not installed")
  endif()
endforeach()
# The installed tool finds its component beside it and its configuration in share/vuveza.
execute_process(COMMAND ${EMULATOR} ${PREFIX}/bin/vuveza-overlay.exe --lint
                WORKING_DIRECTORY ${PREFIX}/bin RESULT_VARIABLE linted OUTPUT_VARIABLE text)
string(FIND "${text}" "share\\vuveza\\default.ini" found)
if(NOT linted EQUAL 0 OR found EQUAL -1)
  message(FATAL_ERROR "the installed tool did not read its installed default.ini:\n${text}")
endif()
