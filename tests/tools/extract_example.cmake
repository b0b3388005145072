# The block of a Markdown file whose fence names it (```cpp NAME; ```c NAME with FENCE=c), as
# a source file a test includes, so that the example in the document is the code the test runs.
# The document includes headers as an embedder does, from the installed package
# (<orvane/gdi/session.h>); in the tree they are "gdi/session.h".
if(NOT FENCE)
  set(FENCE cpp)
endif()
file(READ "${INPUT}" text)
set(fence "```${FENCE} ${NAME}\n")
string(FIND "${text}" "${fence}" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${INPUT} has no block ${fence}")
endif()
string(LENGTH "${fence}" skip)
math(EXPR start "${start} + ${skip}")
string(SUBSTRING "${text}" ${start} -1 rest)
string(FIND "${rest}" "```" end)
string(SUBSTRING "${rest}" 0 ${end} code)
string(REGEX REPLACE "#include <orvane/([^>]*)>" "#include \"\\1\"" code "${code}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; edit the document instead.\n${code}")
