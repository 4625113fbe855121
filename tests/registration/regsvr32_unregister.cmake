# regsvr32 /u /s under wine, then the proof: the class key and both ProgIDs are gone, while
# HKEY_CLASSES_ROOT\CLSID itself still answers (so a failing query means a missing key).
execute_process(COMMAND ${EMULATOR} regsvr32 /u /s VisualDicomInfo.dll
                WORKING_DIRECTORY ${WORKING_DIRECTORY} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "regsvr32 /u /s VisualDicomInfo.dll exited with ${result}")
endif()
execute_process(COMMAND ${EMULATOR} reg query "HKCR\\CLSID" /ve
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "reg query cannot read HKCR\\CLSID (${result})")
endif()
foreach(key "HKCR\\CLSID\\{DEACFD15-D2D8-4170-81E8-DD7C626180EF}"
            "HKCR\\VUVEZA.VisualDICOMInfoObject" "HKCR\\VUVEZA.VisualDICOMInfoObject.1")
  execute_process(COMMAND ${EMULATOR} reg query "${key}"
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    message(FATAL_ERROR "${key} is still registered")
  endif()
endforeach()
