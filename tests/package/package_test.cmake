# Orvane as an outside project sees it: the build tree BUILD_DIR installed into a fresh prefix,
# the examples (EXAMPLES, copied out of the tree) configured with find_package(orvane) and
# nothing else, built and run.
#   cmake -DBUILD_DIR=build -DEXAMPLES=examples [-DGENERATOR=Ninja] [-DCXX=clang++] \
#         [-DLINK_FLAGS=-fsanitize=address,undefined] \
#         -P tests/package/package_test.cmake
foreach(required BUILD_DIR EXAMPLES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "package test: ${required} is not set")
  endif()
endforeach()
get_filename_component(BUILD_DIR ${BUILD_DIR} ABSOLUTE)
get_filename_component(EXAMPLES ${EXAMPLES} ABSOLUTE)
get_filename_component(SOURCE_DIR ${EXAMPLES} DIRECTORY)
if(NOT DEFINED GENERATOR)
  set(GENERATOR Ninja)
endif()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "package test: ${what} failed (${status}; the work is in ${work}):\n${out}")
  endif()
  message(STATUS "${what}: done")
  set(output "${out}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND mktemp -d OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE)
set(prefix ${work}/prefix)
run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The package names neither the source tree nor the build tree.
file(GLOB_RECURSE package_files ${prefix}/lib/cmake/*.cmake ${prefix}/include/*.h)
foreach(f IN LISTS package_files)
  file(READ ${f} text)
  foreach(tree ${SOURCE_DIR} ${BUILD_DIR})
    string(FIND "${text}" "${tree}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "package test: ${f} names ${tree}")
    endif()
  endforeach()
endforeach()

# Every installed header in one translation unit, with only include/ on the path: each include
# of one header by another must resolve inside the package.
if(NOT DEFINED CXX)
  set(CXX c++)
endif()
file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*.h)
set(all "")
foreach(h IN LISTS headers)
  string(APPEND all "#include <${h}>\n")
endforeach()
file(WRITE ${work}/all_headers.cpp "${all}")
list(LENGTH headers header_count)
run("${header_count} installed headers" ${CXX} -std=c++20 -fsyntax-only -I${prefix}/include
    ${work}/all_headers.cpp)

file(COPY ${EXAMPLES}/ DESTINATION ${work}/examples)
run("configure the examples" ${CMAKE_COMMAND} -S ${work}/examples -B ${work}/build
    -G ${GENERATOR} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run("build the examples" ${CMAKE_COMMAND} --build ${work}/build)

# The drivers come from beside the installed library, with nothing in the environment to say so.
run("host_loop" ${CMAKE_COMMAND} -E chdir ${work}
    ${CMAKE_COMMAND} -E env --unset=ORVANE_DRIVER_DIR
    ${work}/build/host_loop drv1024 ${work}/host_loop.png)
message(STATUS "${output}")
if(NOT EXISTS ${work}/host_loop.png)
  message(FATAL_ERROR "package test: host_loop wrote no picture")
endif()

# As a subproject, Orvane gives the same targets and none of its own tests, benchmarks, fuzz
# targets, command or -Werror.
file(WRITE ${work}/subproject/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(outer LANGUAGES CXX)
add_subdirectory(${SOURCE_DIR} orvane)
foreach(t orvane::board orvane::platform orvane::gdi orvane::embed orvane::api)
  if(NOT TARGET \${t})
    message(FATAL_ERROR \"no target \${t}\")
  endif()
endforeach()
foreach(t driver_tests board_bench board_ports_corpus orvane)
  if(TARGET \${t})
    message(FATAL_ERROR \"the subproject builds \${t}\")
  endif()
endforeach()
get_property(options DIRECTORY ${SOURCE_DIR} PROPERTY COMPILE_OPTIONS)
if(\"-Werror\" IN_LIST options)
  message(FATAL_ERROR \"-Werror reaches the embedder\")
endif()
")
run("configure as a subproject" ${CMAKE_COMMAND} -S ${work}/subproject -B ${work}/subproject/build
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX})

# The installation moved elsewhere still finds its drivers.
if(EXISTS ${prefix}/bin/orvane)
  file(RENAME ${prefix} ${work}/moved)
  run("the command from a moved installation" ${CMAKE_COMMAND} -E env --unset=ORVANE_DRIVER_DIR
      ${work}/moved/bin/orvane info --build drv32k)
endif()

file(REMOVE_RECURSE ${work})
