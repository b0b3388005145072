# Orvane as an outside project sees it: the build tree BUILD_DIR installed into a fresh prefix,
# the examples (EXAMPLES, copied out of the tree) configured with find_package(orvane) and
# nothing else, built and run.
#   cmake -DBUILD_DIR=build -DEXAMPLES=examples [-DGENERATOR=Ninja] [-DCXX=clang++] [-DCC=clang] \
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
if(NOT DEFINED CC)
  set(CC cc)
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
    -DCMAKE_C_COMPILER=${CC}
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

# The C example: the recorded port trace of board_drawing.orv played into a bare board through
# orvane/board.h must give the picture the installed command renders for the same drawing.
if(NOT EXISTS ${prefix}/bin/orvane)
  message(FATAL_ERROR "package test: the installation has no orvane command to render with")
endif()
function(render script picture)
  run("render ${script}" ${CMAKE_COMMAND} -E env --unset=ORVANE_DRIVER_DIR
      ${prefix}/bin/orvane render --strict --script ${script} -o ${picture})
endfunction()
set(trace ${work}/examples/board_drawing.ports)
render(${work}/examples/board_drawing.orv ${work}/board_drawing.png)
run("board_trace" ${work}/build/board_trace ${trace} ${work}/board_drawing.png)
message(STATUS "${output}")

# And it tells a picture or a trace that is not the drawing's: the text in another colour, a
# read whose recorded value is another, an access left out, a trace of the timed board.
function(expect_refusal what status)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT got EQUAL status)
    message(FATAL_ERROR
            "package test: board_trace gave ${got}, not ${status}, for ${what}:\n${out}")
  endif()
  message(STATUS "board_trace, ${what}: ${status} as it should")
endfunction()
file(READ ${work}/examples/board_drawing.orv drawing)
string(REPLACE "textcolor 255 255 0" "textcolor 255 0 0" red "${drawing}")
if(red STREQUAL drawing)
  message(FATAL_ERROR "package test: board_drawing.orv sets no yellow text colour to change")
endif()
file(WRITE ${work}/red_text.orv "${red}")
render(${work}/red_text.orv ${work}/red_text.png)
expect_refusal("another picture" 1 ${work}/build/board_trace ${trace} ${work}/red_text.png)

file(READ ${trace} recorded)
string(REGEX MATCH "\n[0-9]+ [0-9A-F]+ in 8 [0-9A-F][0-9A-F] " read_line "${recorded}")
string(REGEX REPLACE "[0-9A-F][0-9A-F] $" "" read_start "${read_line}")
string(REGEX MATCH "[0-9A-F][0-9A-F] $" value "${read_line}")
if(value STREQUAL "5A ")
  set(other "A5 ")
else()
  set(other "5A ")
endif()
string(REPLACE "${read_line}" "${read_start}${other}" changed "${recorded}")
file(WRITE ${work}/read_changed.ports "${changed}")
expect_refusal("a read recorded as another value" 1
               ${work}/build/board_trace ${work}/read_changed.ports ${work}/board_drawing.png)

string(REGEX REPLACE "\n100 [^\n]*" "" cut "${recorded}")
file(WRITE ${work}/access_left_out.ports "${cut}")
expect_refusal("an access left out" 2
               ${work}/build/board_trace ${work}/access_left_out.ports ${work}/board_drawing.png)

string(REGEX REPLACE "(\nboard [^\n]*)" "\\1 timed" timed "${recorded}")
file(WRITE ${work}/timed.ports "${timed}")
expect_refusal("a trace of the timed board" 2
               ${work}/build/board_trace ${work}/timed.ports ${work}/board_drawing.png)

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
