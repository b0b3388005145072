# The installed package: the libraries as orvane::api, ::board, ::platform, ::gdi, ::user and
# ::embed,
# the driver modules in lib/orvane/, the headers under include/orvane/, and the CMake files
# that find_package(orvane) reads.
include(CMakePackageConfigHelpers)

# Public headers: every header of these folders (a new sub-folder is picked up as it comes),
# and the records GDI hands the driver. The tree includes its headers by their path from the
# top ("gdi/session.h"); installed, they sit under include/orvane/ and say "orvane/gdi/session.h"
# to each other, so that an embedder puts only include/ on its path and no folder of ours
# ("platform/", "gdi/") can shadow one of its own.
set(ORVANE_PUBLIC_HEADER_FOLDERS platform gdi user embed)
set(ORVANE_PUBLIC_HEADERS driver/core/records.h)
foreach(folder IN LISTS ORVANE_PUBLIC_HEADER_FOLDERS)
  file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(APPEND ORVANE_PUBLIC_HEADERS ${headers})
endforeach()

set(staged_root ${PROJECT_BINARY_DIR}/include)
set(staged "")
set(sources "")
foreach(header IN LISTS ORVANE_PUBLIC_HEADERS)
  list(APPEND staged ${staged_root}/orvane/${header})
  list(APPEND sources ${PROJECT_SOURCE_DIR}/${header})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${staged_root}/orvane/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvane/${folder})
endforeach()
string(REPLACE ";" "|" top_folders "${ORVANE_PUBLIC_HEADER_FOLDERS};driver")
add_custom_command(
  OUTPUT ${staged}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DDESTINATION=${staged_root}/orvane
          "-DHEADERS=${ORVANE_PUBLIC_HEADERS}" "-DFOLDERS=${top_folders}"
          -P ${PROJECT_SOURCE_DIR}/cmake/stage_headers.cmake
  DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/stage_headers.cmake
  COMMENT "Staging the public headers under include/orvane"
  VERBATIM)
add_custom_target(orvane_headers ALL DEPENDS ${staged})

get_property(exported GLOBAL PROPERTY ORVANE_EXPORTED_TARGETS)
install(TARGETS ${exported} EXPORT orvane-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/orvane)
install(EXPORT orvane-targets NAMESPACE orvane:: DESTINATION ${config_dir})
# The build tree as a package too (its include paths are the tree's own).
export(EXPORT orvane-targets NAMESPACE orvane:: FILE ${PROJECT_BINARY_DIR}/orvane-targets.cmake)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/orvane-config.cmake.in
  ${PROJECT_BINARY_DIR}/orvane-config.cmake INSTALL_DESTINATION ${config_dir}
  PATH_VARS CMAKE_INSTALL_LIBDIR)
# 0.x: a new minor version may change the interfaces.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/orvane-config-version.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/orvane-config.cmake
              ${PROJECT_BINARY_DIR}/orvane-config-version.cmake
        DESTINATION ${config_dir})
