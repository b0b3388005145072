# The C example's recorded port trace (EXAMPLES/board_drawing.ports) is what the orvane command
# ORVANE writes today for the drawing beside it, byte for byte.
#   cmake -DORVANE=build/tools/orvane -DEXAMPLES=examples -P tests/package/example_trace_test.cmake
foreach(required ORVANE EXAMPLES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "example trace test: ${required} is not set")
  endif()
endforeach()
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE)
set(command render --strict --script board_drawing.orv --trace ports board_drawing.ports
    -o board_drawing.png)
execute_process(COMMAND ${ORVANE} render --strict --script ${EXAMPLES}/board_drawing.orv
                        --trace ports ${work}/board_drawing.ports -o ${work}/board_drawing.png
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "example trace test: the render failed (${status}):\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${work}/board_drawing.ports
                        ${EXAMPLES}/board_drawing.ports RESULT_VARIABLE differ)
file(REMOVE_RECURSE ${work})
if(NOT differ EQUAL 0)
  list(JOIN command " " command)
  message(FATAL_ERROR "example trace test: ${EXAMPLES}/board_drawing.ports is stale: in "
                      "${EXAMPLES}, run orvane ${command}")
endif()
