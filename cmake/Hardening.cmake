# The programs handle passwords, so they are built the way the distribution
# builds its own security tools: the flags that `dpkg-buildflags` gives for
# hardening=+all, every one the compiler and linker take, for all targets.
#
# Only the hardening part of dpkg-buildflags is taken (what hardening=+all adds
# to hardening=-all): its -O2 and -g would fight the build type. dpkg releases
# before 1.22 leave out stack clash and control-flow protection; those two are
# added where the compiler takes them. Without dpkg-buildflags (another
# distribution), the same protections are asked for one by one.
#
# _FORTIFY_SOURCE needs the optimiser: it is left out of Debug builds, where
# glibc would only warn about it.

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

# The words of dpkg-buildflags' FLAG under DEB_BUILD_MAINT_OPTIONS=hardening=SETTING.
function(_zelta_dpkg_flags out flag setting)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=${setting} ${ZELTA_DPKG_BUILDFLAGS} --get ${flag}
    OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${flag} failed (${result})")
  endif()
  separate_arguments(words UNIX_COMMAND "${text}")
  set(${out} ${words} PARENT_SCOPE)
endfunction()

# The words that hardening=+all adds to FLAG.
function(_zelta_dpkg_hardening_flags out flag)
  _zelta_dpkg_flags(with ${flag} +all)
  _zelta_dpkg_flags(without ${flag} -all)
  list(REMOVE_ITEM with ${without})
  set(${out} ${with} PARENT_SCOPE)
endfunction()

# Keeps the flags (ARGN) that the C++ compiler (kind compile) or the linker (kind link)
# accepts. Each is tried beside the ones kept before it: -Werror=format-security
# alone draws a warning that it needs -Wformat.
function(_zelta_supported_flags out kind)
  set(kept)
  foreach(flag IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "ZELTA_HAS_${kind}_${flag}" var)
    list(JOIN kept " " CMAKE_REQUIRED_FLAGS)
    if(kind STREQUAL "compile")
      check_cxx_compiler_flag("${flag}" ${var})
    else()
      check_linker_flag(CXX "${flag}" ${var})
    endif()
    if(${var})
      list(APPEND kept "${flag}")
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

function(zelta_enable_hardening)
  find_program(ZELTA_DPKG_BUILDFLAGS dpkg-buildflags)
  if(ZELTA_DPKG_BUILDFLAGS)
    _zelta_dpkg_hardening_flags(preprocess CPPFLAGS)
    _zelta_dpkg_hardening_flags(compile CXXFLAGS)
    _zelta_dpkg_hardening_flags(link LDFLAGS)
    list(APPEND compile ${preprocess})
  else()
    message(WARNING "dpkg-buildflags not found: asking the compiler for each hardening flag")
    set(compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat -Werror=format-security)
    set(link -Wl,-z,relro -Wl,-z,now)
  endif()
  foreach(flag -fstack-clash-protection -fcf-protection)
    if(NOT flag IN_LIST compile)
      list(APPEND compile ${flag})
    endif()
  endforeach()

  _zelta_supported_flags(compile compile ${compile})
  _zelta_supported_flags(link link ${link})

  # Every executable position-independent, whatever the compiler's default.
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON PARENT_SCOPE)

  foreach(flag IN LISTS compile)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
    else()
      add_compile_options("${flag}")
    endif()
  endforeach()
  add_link_options(${link})
  list(JOIN compile " " compile_text)
  list(JOIN link " " link_text)
  message(STATUS "Hardening: ${compile_text} ${link_text} -fPIE -pie")
endfunction()
