# Installs the reading library for applications: its public headers, the
# static libraries it is made of (the layers beneath it included, under
# names of their own), a CMake package (find_package(qhelp) ->
# qhelp::reading) and a pkg-config file (qhelp.pc). Both are relocatable:
# cmake --install --prefix may put them anywhere.
include(CMakePackageConfigHelpers)

set(QH_LIBRARY_TARGETS reading compiler_core decompiler shared bufio platform support)
foreach(target ${QH_LIBRARY_TARGETS})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME qhelp_${target})
endforeach()
# The public headers include qhelp/... and the platform's interface as
# platform/...: both lie under include/qhelp.
target_include_directories(reading INTERFACE
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/qhelp>)

install(TARGETS ${QH_LIBRARY_TARGETS} EXPORT qhelpTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(DIRECTORY reading/include/qhelp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(FILES platform/platform.h platform/error_codes.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qhelp/platform COMPONENT dev)

set(QH_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qhelp)
install(EXPORT qhelpTargets NAMESPACE qhelp:: DESTINATION ${QH_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(cmake/qhelpConfig.cmake.in
  ${PROJECT_BINARY_DIR}/qhelpConfig.cmake INSTALL_DESTINATION ${QH_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qhelpConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/qhelpConfig.cmake
              ${PROJECT_BINARY_DIR}/qhelpConfigVersion.cmake
        DESTINATION ${QH_CMAKE_DIR} COMPONENT dev)

file(RELATIVE_PATH QH_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(cmake/qhelp.pc.in ${PROJECT_BINARY_DIR}/qhelp.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qhelp.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT dev)
