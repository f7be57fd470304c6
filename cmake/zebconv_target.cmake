# Decides how our targets reach 32-bit x86 code, and stops at configure time
# when the compilers cannot produce it at all.
#
# ZEB_TARGET_OPTIONS is empty when the C and C++ compilers already target
# i386 (our toolchain file, or a parent project configured for i386). It is
# -m32 when they target x86-64 but build and link 32-bit programs with -m32
# (gcc or clang with the multilib libraries): zebconv then builds for i386
# inside a 64-bit project, and every target that links zebconv::zebconv is
# compiled and linked with -m32 as well, since only a 32-bit program can load
# the library.
include(CheckSourceCompiles)

# zeb_probe_i386(result [option...]): result is true when both compilers,
# given the options, build and link a program for 32-bit x86.
function(zeb_probe_i386 result)
  string(JOIN " " CMAKE_REQUIRED_FLAGS ${ARGN})
  set(CMAKE_REQUIRED_LINK_OPTIONS ${ARGN})
  set(CMAKE_REQUIRED_QUIET ON)
  set(probe [=[
#if !defined(__i386__)
#error "not a 32-bit x86 target"
#endif
int main(void) { return 0; }
]=])
  check_source_compiles(C "${probe}" ${result}_C)
  check_source_compiles(CXX "${probe}" ${result}_CXX)
  if(${result}_C AND ${result}_CXX)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

zeb_probe_i386(ZEB_I386_NATIVE)
if(ZEB_I386_NATIVE)
  set(ZEB_TARGET_OPTIONS "")
else()
  zeb_probe_i386(ZEB_I386_WITH_M32 -m32)
  if(NOT ZEB_I386_WITH_M32)
    message(FATAL_ERROR
      "zebconv is a library for 32-bit x86 Linux, and the compilers of this build "
      "(${CMAKE_C_COMPILER}, ${CMAKE_CXX_COMPILER}) build no 32-bit x86 program, "
      "not even with -m32. On Debian or Ubuntu for x86-64, install g++-multilib. "
      "The programs that use zebconv must be 32-bit too: configure them with "
      "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/i386-linux.cmake or an "
      "i386 toolchain of your own.")
  endif()
  set(ZEB_TARGET_OPTIONS -m32)
  message(STATUS "zebconv: the compilers target 64-bit code; zebconv and every target "
                 "that links zebconv::zebconv are built with -m32")
endif()
