# Copies the public headers to DESTINATION, their includes of each other ("gdi/session.h")
# written as paths under orvane/ ("orvane/gdi/session.h"). FOLDERS: the tree's top folders,
# separated by |.
foreach(header IN LISTS HEADERS)
  file(READ ${SOURCE}/${header} text)
  string(REGEX REPLACE "#include \"(${FOLDERS})/" "#include \"orvane/\\1/" text "${text}")
  file(WRITE ${DESTINATION}/${header} "${text}")
endforeach()
