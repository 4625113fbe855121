# Where `cmake --install` puts the project's files below the prefix, known before the targets
# are made because the reference host compiles in its way from bin/ to the libraries and to
# default.ini. On Linux the component, the platform library and the tool's plugins share a
# folder of their own: none has a SONAME (the component and the plugins are opened by path,
# the platform library ships with them), so none belongs in the linker's folders. The tools
# and a host reach it by a run path.
include(GNUInstallDirs)
set(VUVEZA_INSTALL_HEADERS ${CMAKE_INSTALL_INCLUDEDIR}/vuveza)
set(VUVEZA_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/vuveza)
set(VUVEZA_INSTALL_LIBRARIES ${CMAKE_INSTALL_LIBDIR}/vuveza)
set(VUVEZA_INSTALL_CMAKE ${CMAKE_INSTALL_LIBDIR}/cmake/vuveza)
set(VUVEZA_INSTALL_PKGCONFIG ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
