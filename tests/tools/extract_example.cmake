# The first C++ block of a Markdown file, as a source file a test includes, so that the
# example in the document is the code the test runs.
file(READ "${INPUT}" text)
string(FIND "${text}" "```cpp\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${INPUT} has no C++ block")
endif()
math(EXPR start "${start} + 7")
string(SUBSTRING "${text}" ${start} -1 rest)
string(FIND "${rest}" "```" end)
string(SUBSTRING "${rest}" 0 ${end} code)
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; edit the document instead.\n${code}")
