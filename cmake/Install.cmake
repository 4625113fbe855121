# What `cmake --install` puts into a prefix (folders: cmake/InstallDirs.cmake), in three
# install components, one a package:
#   component    the component, on Linux with the platform library it runs on and vuveza-regsvr
#   overlay      the reference host: vuveza-overlay, vuveza-probe, the tool's plugins, default.ini
#   development  the headers a host compiles against, with the library behind them (on Windows the
#                static platform library), and on Linux the files find_package(vuveza) and
#                pkg-config read
# Headers go below include/vuveza so that the generic folder name "platform" does not land in
# the prefix's include root.

# The host's headers; the INI reader's (vuveza_config) stay in the tree with their library.
install(FILES ${PROJECT_SOURCE_DIR}/include/vuveza/VisualDicomInfo.h
              ${PROJECT_SOURCE_DIR}/include/vuveza/DisplayEntity.h
              ${PROJECT_SOURCE_DIR}/include/vuveza/HostDataSet.h
              ${PROJECT_SOURCE_DIR}/include/vuveza/DestructorSlot.h
        DESTINATION ${VUVEZA_INSTALL_HEADERS}/vuveza COMPONENT development)
# The platform headers the public ones include (win32.h and what it pulls in) and the loader a
# host uses; not the backends' own headers. The install test builds the sample host against
# exactly these, so a new include shows up there.
set(VUVEZA_PLATFORM_DIR ${PROJECT_SOURCE_DIR}/platform/include/platform)
install(FILES ${VUVEZA_PLATFORM_DIR}/win32.h ${VUVEZA_PLATFORM_DIR}/portable.h
              ${VUVEZA_PLATFORM_DIR}/caller_memory.h ${VUVEZA_PLATFORM_DIR}/fault_injection.h
              ${VUVEZA_PLATFORM_DIR}/guid_text.h ${VUVEZA_PLATFORM_DIR}/component_library.h
        DESTINATION ${VUVEZA_INSTALL_HEADERS}/platform COMPONENT development)
if(TARGET vuveza-overlay)
  install(FILES ${PROJECT_SOURCE_DIR}/config/default.ini DESTINATION ${VUVEZA_INSTALL_DATA}
          COMPONENT overlay)
endif()

if(WIN32)
  # The DLL beside the tools, default.ini one folder up in share/vuveza (where the tool looks),
  # and the static platform library behind component_library.h.
  install(TARGETS vuveza_info RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT component)
  install(TARGETS vuveza_platform ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT development)
  foreach(tool vuveza-overlay vuveza-probe)
    if(TARGET ${tool})
      install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT overlay)
    endif()
  endforeach()
  return()
endif()

include(CMakePackageConfigHelpers)

# Installed binaries find their neighbours relative to themselves, wherever the prefix is.
file(RELATIVE_PATH bin_to_libraries /p/${CMAKE_INSTALL_BINDIR} /p/${VUVEZA_INSTALL_LIBRARIES})
set_target_properties(vuveza_info vuveza_platform PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS vuveza_info vuveza_platform LIBRARY DESTINATION ${VUVEZA_INSTALL_LIBRARIES}
        COMPONENT component)
foreach(program IN LISTS VUVEZA_SHIPPED_PROGRAMS)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_libraries}")
  endif()
endforeach()
install(TARGETS vuveza-regsvr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT component)
install(TARGETS vuveza-probe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT overlay)
# vuveza-overlay's plugins, which it opens from the folder of libvuveza_platform.so.
if(TARGET vuveza-overlay)
  install(TARGETS vuveza-overlay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT overlay)
  install(TARGETS vuveza_overlay_dicom vuveza_overlay_colour vuveza_overlay_codecs
          LIBRARY DESTINATION ${VUVEZA_INSTALL_LIBRARIES} COMPONENT overlay)
endif()

install(FILES ${VUVEZA_PLATFORM_DIR}/linux/com.h ${VUVEZA_PLATFORM_DIR}/linux/gdi.h
              ${VUVEZA_PLATFORM_DIR}/linux/nls.h ${VUVEZA_PLATFORM_DIR}/linux/registry.h
        DESTINATION ${VUVEZA_INSTALL_HEADERS}/platform/linux COMPONENT development)

# Both files locate the prefix relative to themselves, so an installed tree can be moved and
# `cmake --install --prefix` needs no reconfiguration.
file(RELATIVE_PATH VUVEZA_CONFIG_TO_PREFIX /prefix/${VUVEZA_INSTALL_CMAKE} /prefix)
file(RELATIVE_PATH VUVEZA_PC_TO_PREFIX /prefix/${VUVEZA_INSTALL_PKGCONFIG} /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/install/vuvezaConfig.cmake.in
               ${CMAKE_BINARY_DIR}/install/vuvezaConfig.cmake @ONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/install/vuvezaConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/install/vuvezaConfig.cmake
              ${CMAKE_BINARY_DIR}/install/vuvezaConfigVersion.cmake
        DESTINATION ${VUVEZA_INSTALL_CMAKE} COMPONENT development)

configure_file(${CMAKE_CURRENT_LIST_DIR}/install/vuveza.pc.in ${CMAKE_BINARY_DIR}/install/vuveza.pc
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/vuveza.pc DESTINATION ${VUVEZA_INSTALL_PKGCONFIG}
        COMPONENT development)
