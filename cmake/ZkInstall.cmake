# What `cmake --install` puts into a prefix (GNU layout): the solver library (shared, and static
# as libzunka64_6_1_static.a for programs that link it whole), the callable modelling library
# with the engine build it loads, the Java class and its native library, the runner, the public
# headers, a pkg-config file per library and a CMake package (find_package(Zunka)).
#
# The installed libraries find each other through $ORIGIN and the runner finds them through
# $ORIGIN/../lib, so nothing installed refers to the build tree. The solver library's nonlinear
# solver module (libzunka64_6_1_nlp.so, over Ipopt) lies beside it: the library, or a program
# linked with the static one, looks for it beside itself first, then in the build folder it was
# made in (a fallback for the build tree's own programs), then in the folder it was configured to
# be installed into. The system libraries the libraries link (Clp and CoinUtils, OpenBLAS with
# LAPACK, libsodium) stay where Debian puts them, as do those loaded only when a route first needs
# them (CHOLMOD for the barrier, Ipopt with MUMPS for the module).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(UseJava)

set(zk_shared_libraries zunka64_6_1 Tarpfd64_12 tarpd64_12 Tarpj64_12)
# The serial OpenBLAS (clib/CMakeLists.txt) is not the system's default one: the installed
# libraries name its folder after their own.
set(zk_library_rpath "$ORIGIN")
if(ZK_SERIAL_OPENBLAS)
  get_filename_component(zk_serial_openblas_dir "${ZK_SERIAL_OPENBLAS}" DIRECTORY)
  list(APPEND zk_library_rpath "${zk_serial_openblas_dir}")
endif()
set_target_properties(${zk_shared_libraries} PROPERTIES INSTALL_RPATH "${zk_library_rpath}")
file(RELATIVE_PATH zk_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(runtarpo PROPERTIES INSTALL_RPATH "$ORIGIN/${zk_bin_to_lib}")

install(TARGETS ${zk_shared_libraries} zunka64_6_1_nlp zunka64_6_1_static runtarpo
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/zunka.h ${PROJECT_SOURCE_DIR}/include/tarpd.h
              ${PROJECT_SOURCE_DIR}/include/tarpf.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install_jar(Tarpd12 DESTINATION ${CMAKE_INSTALL_DATADIR}/java)

# Every built file that an install copies, here and in gui/CMakeLists.txt: scripts/run builds
# this one target, so that `cmake --install` after it finds everything it installs without the
# tests and benchmarks built.
add_custom_target(zk_installed)
add_dependencies(zk_installed ${zk_shared_libraries} zunka64_6_1_nlp zunka64_6_1_static runtarpo
                 Tarpd12 TARPO64_12 Tarpf64_12)

# The pkg-config files name the prefix relative to their own folder, so that an installation
# moved or made with `cmake --install --prefix` elsewhere still describes itself.
file(RELATIVE_PATH zk_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
foreach(pc zunka zunka-static tarpd)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/install/${pc}.pc.in
                 ${PROJECT_BINARY_DIR}/install/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/install/${pc}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

set(zk_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Zunka)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/install/ZunkaConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/install/ZunkaConfig.cmake
                              INSTALL_DESTINATION ${zk_package_dir}
                              PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR
                                        CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/install/ZunkaConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/install/ZunkaConfig.cmake
              ${PROJECT_BINARY_DIR}/install/ZunkaConfigVersion.cmake
        DESTINATION ${zk_package_dir})
