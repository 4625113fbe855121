# The one version, project(... VERSION), and the names that go with it, as every shipped program
# and package shows them: the tools' --version, the Windows version resources (here), the
# packages and the installer (cmake/Packaging.cmake), pkg-config and find_package
# (cmake/Install.cmake).
set(VUVEZA_PRODUCT_NAME "VUVEZA Visual DICOM Info")
set(VUVEZA_PUBLISHER "VUVEZA")

# The shipped programs and what each is, for their --version and version resources. A program
# prints "NAME VERSION" for --version; tests/version holds each to it.
set(VUVEZA_SHIPPED_PROGRAMS vuveza-overlay vuveza-probe vuveza-regsvr)
set(VUVEZA_DESCRIPTION_vuveza_info "${VUVEZA_PRODUCT_NAME} component")
set(VUVEZA_DESCRIPTION_vuveza-overlay "${VUVEZA_PRODUCT_NAME} reference host")
set(VUVEZA_DESCRIPTION_vuveza-probe "${VUVEZA_PRODUCT_NAME} component probe")
set(VUVEZA_DESCRIPTION_vuveza-regsvr "${VUVEZA_PRODUCT_NAME} registration tool")

add_library(vuveza_version INTERFACE)
target_compile_definitions(vuveza_version INTERFACE VUVEZA_VERSION="${PROJECT_VERSION}")

if(WIN32)
  enable_language(RC)
endif()

# Gives the shipped targets the version: the programs VUVEZA_VERSION, and on Windows the DLL and
# the programs a VERSIONINFO resource (file and product version, product name, description)
# compiled by windres. Called once every target exists.
function(vuveza_stamp_version)
  foreach(program IN LISTS VUVEZA_SHIPPED_PROGRAMS)
    if(TARGET ${program})
      target_link_libraries(${program} PRIVATE vuveza_version)
    endif()
  endforeach()
  if(NOT WIN32)
    return()
  endif()
  foreach(target vuveza_info ${VUVEZA_SHIPPED_PROGRAMS})
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
      set(name ${target})
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      set(VUVEZA_FILE_TYPE VFT_DLL)
      set(VUVEZA_FILE_NAME ${name}${CMAKE_SHARED_LIBRARY_SUFFIX})
    else()
      set(VUVEZA_FILE_TYPE VFT_APP)
      set(VUVEZA_FILE_NAME ${name}${CMAKE_EXECUTABLE_SUFFIX})
    endif()
    set(VUVEZA_FILE_DESCRIPTION "${VUVEZA_DESCRIPTION_${target}}")
    set(resource ${CMAKE_BINARY_DIR}/version/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version/VersionInfo.rc.in ${resource} @ONLY)
    target_sources(${target} PRIVATE ${resource})
  endforeach()
endfunction()
