# Compiles one line, #include "HEADER", with the include directories a target compiles with:
# ALLOWED must compile (so the flags are sound), every header of HIDDEN must fail as not found.
# usage: cmake -DCOMPILER=... -DINCLUDES=a;b -DALLOWED=h -DHIDDEN=h1;h2 -DWORK=dir -P this
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${WORK})
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS INCLUDES)
  # A target may list an empty directory (googletest's do on the Windows leg).
  if(NOT dir STREQUAL "")
    list(APPEND flags -I${dir})
  endif()
endforeach()

function(try_include header result output)
  string(MAKE_C_IDENTIFIER ${header} stem)
  file(WRITE ${WORK}/${stem}.cpp "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} ${flags} ${WORK}/${stem}.cpp
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

try_include(${ALLOWED} code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${ALLOWED} should compile with these include directories:\n${out}")
endif()
foreach(header IN LISTS HIDDEN)
  try_include(${header} code out)
  if(code EQUAL 0)
    message(FATAL_ERROR "${header} is visible, but it belongs to another layer")
  endif()
  string(FIND "${out}" "${header}" named)
  if(named EQUAL -1 OR NOT out MATCHES "No such file|file not found")
    message(FATAL_ERROR "${header} failed for another reason than being out of reach:\n${out}")
  endif()
endforeach()
