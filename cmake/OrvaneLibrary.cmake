# orvane_library(<target> <export name> <sources>...): one of the libraries the package gives
# embedders, as orvane::<export name>. They are shared, so that the loader in the platform
# library can find the driver modules beside its own file at run time, and so that a program
# links them without the libraries they use inside (libpng, the dynamic loader).
function(orvane_library target export_name)
  add_library(${target} SHARED ${ARGN})
  add_library(orvane::${export_name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${export_name}
    OUTPUT_NAME orvane_${export_name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
    LIBRARY_OUTPUT_DIRECTORY ${ORVANE_LIBRARY_OUTPUT_DIR}
    # Installed, the libraries find each other in their own folder.
    INSTALL_RPATH "$ORIGIN")
  # Calls between functions of one library stay direct (no interposition through the PLT):
  # the board's engine and the memory's span checks are called per access.
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  set_property(GLOBAL APPEND PROPERTY ORVANE_EXPORTED_TARGETS ${target})
endfunction()
