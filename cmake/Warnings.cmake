# Every target of the project builds warning-free, on both targets.
add_compile_options(-Wall -Wextra -Werror)
if(WIN32)
  # mingw's headers use GCC extensions that -Wpedantic would flag; nothing else differs.
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
endif()
