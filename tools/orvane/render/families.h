#pragma once

// The families of script commands. Each family lives in its own <family>_commands.cpp and
// defines `void add<Family>Commands(CommandTable&)`, which adds its commands to the table;
// a new family is that file and one line here (and its source in CMakeLists.txt).
#define ORVANE_RENDER_COMMAND_FAMILIES(FAMILY) \
  FAMILY(Object)                               \
  FAMILY(DrawMode)                             \
  FAMILY(Blt)                                  \
  FAMILY(Stretch)                              \
  FAMILY(Palette)                              \
  FAMILY(Output)                               \
  FAMILY(Dib)                                  \
  FAMILY(Text)                                 \
  FAMILY(Check)                                \
  FAMILY(Play)                                 \
  FAMILY(Pointer)
