# The i386 toolchain of the tree with clang in place of gcc, and libFuzzer's
# coverage instrumentation on every C and C++ unit: the fuzz build compiles
# the library itself this way so that the fuzzer steers by the branches it
# reaches inside the conversions. (Units built with -fno-sanitize=all, the
# division routines, stay uninstrumented.)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/i386-linux.cmake")
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_FLAGS_INIT "-m32 -fsanitize=fuzzer-no-link")
set(CMAKE_CXX_FLAGS_INIT "-m32 -fsanitize=fuzzer-no-link")
