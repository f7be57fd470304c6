# Install rules: the two shared objects, the headers, zebconv.pc and the
# CMake package (find_package(zebconv) gives zebconv::zebconv, which brings
# zebconv::morvalc along).
#
# The libraries go to CMAKE_INSTALL_LIBDIR, by default the i386 multiarch
# directory lib/i386-linux-gnu under any prefix, so that a 64-bit library of
# the same name in lib/ or lib/x86_64-linux-gnu does not collide with ours.
if(PROJECT_IS_TOP_LEVEL AND NOT DEFINED CMAKE_INSTALL_LIBDIR)
  set(CMAKE_INSTALL_LIBDIR lib/i386-linux-gnu CACHE PATH "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(zeb_package_dir "${CMAKE_INSTALL_LIBDIR}/cmake/zebconv")

# libzebconv.so (exported without a soname: the imported target is marked
# IMPORTED_NO_SONAME, so programs are linked with -lzebconv and need it by
# name) and libmorvalc.so.5 with its link-time name libmorvalc.so.
install(TARGETS zebconv morvalc EXPORT zebconvTargets
        LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
        INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
        FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")
install(FILES "${PROJECT_SOURCE_DIR}/runtime/morvalc.h" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")

# ---- CMake package -----------------------------------------------------------
install(EXPORT zebconvTargets NAMESPACE zebconv:: DESTINATION "${zeb_package_dir}")
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/zebconvConfig.cmake.in"
                              "${PROJECT_BINARY_DIR}/zebconvConfig.cmake"
                              INSTALL_DESTINATION "${zeb_package_dir}")
# The version file also refuses the package to a 64-bit project; it records
# the size of a pointer of our targets, which is 4 even when a 64-bit parent
# builds us with -m32.
function(zeb_write_version_file)
  set(CMAKE_SIZEOF_VOID_P 4)
  write_basic_package_version_file("${PROJECT_BINARY_DIR}/zebconvConfigVersion.cmake"
                                   VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMajorVersion)
endfunction()
zeb_write_version_file()
# The toolchain file goes along, for consumers to configure their programs
# for i386 with -DCMAKE_TOOLCHAIN_FILE=<libdir>/cmake/zebconv/i386-linux.cmake.
install(FILES "${PROJECT_BINARY_DIR}/zebconvConfig.cmake" "${PROJECT_BINARY_DIR}/zebconvConfigVersion.cmake"
              "${CMAKE_CURRENT_LIST_DIR}/i386-linux.cmake"
        DESTINATION "${zeb_package_dir}")

# ---- pkg-config ----------------------------------------------------------------
# The prefix is the one given at install time (cmake --install --prefix P),
# so the file is written in two steps: now with everything but the prefix,
# then by the install script, which knows it.
foreach(dir IN ITEMS LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(ZEB_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(ZEB_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
set(ZEB_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")
configure_file("${CMAKE_CURRENT_LIST_DIR}/zebconv.pc.in" "${PROJECT_BINARY_DIR}/zebconv.pc.in" @ONLY)
install(CODE "configure_file(\"${PROJECT_BINARY_DIR}/zebconv.pc.in\" \"${PROJECT_BINARY_DIR}/zebconv.pc\" @ONLY)")
install(FILES "${PROJECT_BINARY_DIR}/zebconv.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
