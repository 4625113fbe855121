# Every target of the project builds warning-free, on both targets.
add_compile_options(-Wall -Wextra -Werror)
if(WIN32)
  # mingw's headers use GCC extensions that -Wpedantic would flag; nothing else differs.
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports bogus overlapping copies inside std::string concatenation at -O3
  # (GCC bug 105651); nothing in our code is behind it.
  add_compile_options(-Wno-restrict)
endif()
if(WIN32 AND CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  # x87 arithmetic keeps 80-bit intermediates, so 200 * 0.01 comes back as a double that is
  # not 2.0. SSE2 rounds every step to double, as on the Linux target.
  add_compile_options(-msse2 -mfpmath=sse)
endif()
