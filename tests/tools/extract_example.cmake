# The C++ block number INDEX (from 1; the first when not given) of a Markdown file, as a source
# file a test includes, so that the example in the document is the code the test runs. The
# document includes headers as an embedder does, from the installed package
# (<orvane/gdi/session.h>); in the tree they are "gdi/session.h".
if(NOT DEFINED INDEX)
  set(INDEX 1)
endif()
file(READ "${INPUT}" rest)
foreach(n RANGE 1 ${INDEX})
  string(FIND "${rest}" "```cpp\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${INPUT} has no C++ block number ${INDEX}")
  endif()
  math(EXPR start "${start} + 7")
  string(SUBSTRING "${rest}" ${start} -1 rest)
  string(FIND "${rest}" "```" end)
  string(SUBSTRING "${rest}" 0 ${end} code)
  string(SUBSTRING "${rest}" ${end} -1 rest)
endforeach()
string(REGEX REPLACE "#include <orvane/([^>]*)>" "#include \"\\1\"" code "${code}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; edit the document instead.\n${code}")
