# Every target of the project builds warning-free, with GCC and with clang, on both targets.
# The warnings are one interface target that vuveza_link_warnings() links into every target
# the project compiles, so they never leak into a consumer's build or into third-party code
# built inside the tree (googletest on the Windows leg).
add_library(vuveza_warnings INTERFACE)
target_compile_options(vuveza_warnings INTERFACE -Wall -Wextra -Werror -Wshadow)
if(NOT WIN32)
  # The system's IUnknown and IClassFactory have public non-virtual destructors (a COM object is
  # released, never deleted through an interface), so every COM class would warn on Windows.
  # Our Linux declarations give IUnknown a protected destructor, so the same sources are
  # checked there, with both compilers.
  target_compile_options(vuveza_warnings INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports bogus overlapping copies inside std::string concatenation at -O3
  # (GCC bug 105651); nothing in our code is behind it.
  target_compile_options(vuveza_warnings INTERFACE -Wno-restrict)
endif()

# Links vuveza_warnings into every target compiled in DIRECTORY and its subdirectories.
function(vuveza_link_warnings directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE vuveza_warnings)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${subdirectory} NORMALIZE ours)
    if(ours)
      vuveza_link_warnings(${subdirectory})
    endif()
  endforeach()
endfunction()

if(WIN32)
  # mingw's headers use GCC extensions that -Wpedantic would flag; nothing else differs.
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
endif()
if(WIN32 AND CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  # x87 arithmetic keeps 80-bit intermediates, so 200 * 0.01 comes back as a double that is
  # not 2.0. SSE2 rounds every step to double, as on the Linux target.
  add_compile_options(-msse2 -mfpmath=sse)
endif()
