# The packages a user installs, made from the install components (cmake/Install.cmake) of a
# build: on Linux three Debian packages by CPack's DEB generator (`cpack` in the build tree), on
# Windows the installer (target vuveza-setup). scripts/package.sh makes them all, and
# docs/packaging.md says how they are made and what lintian says of them.
set(VUVEZA_MAINTAINER "VUVEZA maintainers <maintainers@users.noreply.c-seed-0584bde0.example>"
    CACHE STRING "The packages' maintainer, as Debian's Maintainer field writes one")

if(WIN32)
  # The installer ships what the components component and overlay install: the DLL, the tools
  # and default.ini (packaging/windows/installer.nsi).
  set(stage ${CMAKE_BINARY_DIR}/setup-stage)
  add_custom_target(vuveza-setup
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${stage} --component component
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${stage} --component overlay
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage} -DVERSION=${PROJECT_VERSION}
            -DPRODUCT=${VUVEZA_PRODUCT_NAME} -DPUBLISHER=${VUVEZA_PUBLISHER}
            -DOUTPUT=${CMAKE_BINARY_DIR}/packages/vuveza-setup-${PROJECT_VERSION}.exe
            -P ${PROJECT_SOURCE_DIR}/packaging/windows/make_installer.cmake
    COMMENT "Making the installer packages/vuveza-setup-${PROJECT_VERSION}.exe"
    VERBATIM)
  add_dependencies(vuveza-setup vuveza_info)
  foreach(program IN LISTS VUVEZA_SHIPPED_PROGRAMS)
    if(TARGET ${program})
      add_dependencies(vuveza-setup ${program})
    endif()
  endforeach()
  return()
endif()

# One package a component.
set(VUVEZA_DEB_COMPONENTS component overlay development)
set(VUVEZA_DEB_PACKAGES vuveza-component vuveza-overlay vuveza-dev)

# Every Debian package carries its copyright and changelog in /usr/share/doc/PACKAGE. They go
# into the packages only: a plain `cmake --install` leaves them out. The changelog's date is the
# configure time, or SOURCE_DATE_EPOCH's, as package.sh sets it from the last commit.
string(TIMESTAMP VUVEZA_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(debian_docs ${CMAKE_BINARY_DIR}/packaging/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${debian_docs}/changelog @ONLY)
execute_process(COMMAND gzip -9 -n -c ${debian_docs}/changelog
                OUTPUT_FILE ${debian_docs}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
foreach(component package IN ZIP_LISTS VUVEZA_DEB_COMPONENTS VUVEZA_DEB_PACKAGES)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${debian_docs}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component}
          EXCLUDE_FROM_ALL)
  string(TOUPPER ${component} COMPONENT)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME ${package})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vuveza)
set(CPACK_PACKAGE_VENDOR ${VUVEZA_PUBLISHER})
set(CPACK_PACKAGE_CONTACT ${VUVEZA_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${VUVEZA_DEB_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries each package's binaries link, from dpkg-shlibdeps; our own libraries are found
# in the build tree and belong to no installed package, so the packages that need them name
# vuveza-component (= VERSION) through the components' dependencies below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_OVERLAY_DEPENDS component)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS component)

# The faces the platform library draws in are files fontconfig finds, not libraries, so no
# tool derives them: DejaVu Sans for an empty face name and Liberation for Arial, Times New
# Roman and Courier New; the CJK and Thai fallbacks draw names in those scripts.
set(CPACK_DEBIAN_COMPONENT_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation2")
set(CPACK_DEBIAN_COMPONENT_PACKAGE_RECOMMENDS "fonts-wqy-microhei, fonts-thai-tlwg-ttf")
# find_package and pkg-config name the reference host's default.ini too.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_RECOMMENDS "vuveza-overlay")
set(CPACK_DEBIAN_COMPONENT_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_OVERLAY_PACKAGE_SECTION science)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)

# The tool opens libjxl by its soname at the first JPEG XL frame, so dpkg-shlibdeps cannot see
# it: the package that holds the library this build found is recommended (without it a JPEG XL
# file fails alone and says why).
if(VUVEZA_JXL_LIBRARY)
  file(REAL_PATH ${VUVEZA_JXL_LIBRARY} jxl_file)
  execute_process(COMMAND dpkg-query -S ${jxl_file} OUTPUT_VARIABLE jxl_owner
                  RESULT_VARIABLE jxl_unowned ERROR_QUIET)
  if(jxl_unowned EQUAL 0 AND jxl_owner MATCHES "^([^:]+)")
    set(CPACK_DEBIAN_OVERLAY_PACKAGE_RECOMMENDS ${CMAKE_MATCH_1})
  endif()
endif()

# A synopsis, then the long description (lines under 80 columns, as Debian asks).
set(CPACK_COMPONENT_COMPONENT_DESCRIPTION "DICOM information overlay component for image viewers
${VUVEZA_PRODUCT_NAME} draws the DICOM information overlay of an
image: patient, study and acquisition notes in the four corners,
configured per modality by an INI file, in one font height fitted so
that the corners never collide.

This package holds the component a viewer loads (libvuveza_info.so),
the platform library it runs on (libvuveza_platform.so) and
vuveza-regsvr, which registers the component for creation by its
ProgID.")
set(CPACK_COMPONENT_OVERLAY_DESCRIPTION "DICOM information overlay of DICOM files, on the command line
vuveza-overlay drives the ${VUVEZA_PRODUCT_NAME} component exactly as
a viewer does: it reads DICOM files with DCMTK and writes each image
with its overlay as PNG or JPEG, or the notes as JSON, in parallel;
--lint explains a configuration.

This package holds the tool with its DICOM, colour and decoder
plugins, vuveza-probe and the default configuration
(/usr/share/vuveza/default.ini).")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "DICOM information overlay component (development files)
The headers a viewer compiles against to load the
${VUVEZA_PRODUCT_NAME} component and hand it its images: the COM
interfaces, the display entities, the host data set and the platform
API, with find_package(vuveza) and pkg-config files for the platform
library.")

include(CPack)
