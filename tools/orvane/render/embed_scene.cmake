# Turns the built-in scene's script into a source file, so the command carries it.
file(READ "${INPUT}" scene)
file(WRITE "${OUTPUT}"
  "// Generated from desktop.orv; edit that file instead.\n"
  "#include <string_view>\n"
  "namespace orvane::tools {\n"
  "extern const std::string_view kDesktopScene;\n"
  "const std::string_view kDesktopScene = R\"orvane_scene(${scene})orvane_scene\";\n"
  "}\n")
