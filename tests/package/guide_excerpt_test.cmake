# A block of a guide that shows part of an example (```c NAME in GUIDE) is that example's code
# as it stands in SOURCE, so that the code shown is the code the package test builds and runs.
#   cmake -DGUIDE=docs/embedding.md -DNAME=board-trace -DSOURCE=examples/board_trace.c \
#         -DEXTRACT=tests/tools/extract_example.cmake -P tests/package/guide_excerpt_test.cmake
foreach(required GUIDE NAME SOURCE EXTRACT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "guide excerpt test: ${required} is not set")
  endif()
endforeach()
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_COMMAND} -DINPUT=${GUIDE} -DFENCE=c -DNAME=${NAME}
                        -DOUTPUT=${work}/block.c -P ${EXTRACT}
                RESULT_VARIABLE status ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "guide excerpt test: ${out}")
endif()
file(READ ${work}/block.c block)
file(REMOVE_RECURSE ${work})
# The extraction's first line says where the block came from; the rest is the block.
string(FIND "${block}" "\n" first_line_end)
math(EXPR first_line_end "${first_line_end} + 1")
string(SUBSTRING "${block}" ${first_line_end} -1 block)
string(STRIP "${block}" block)
if(block STREQUAL "")
  message(FATAL_ERROR "guide excerpt test: the block ${NAME} of ${GUIDE} is empty")
endif()
file(READ ${SOURCE} source)
string(FIND "${source}" "${block}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "guide excerpt test: the block ${NAME} of ${GUIDE} is not the code of "
                      "${SOURCE}: copy the code as it stands into the guide")
endif()
