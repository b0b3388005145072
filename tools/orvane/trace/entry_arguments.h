#pragma once

#include <string>

#include "gdi/session.h"

// The arguments of a call into the driver as the interface names them, with the records they
// point to read out of GDI's memory: devices, rectangles, drawing modes, raster operations by
// name, colours, points, strings, DIB headers, palettes.
namespace orvane::tools::trace {

// A JSON object, one member an argument; a record that cannot be read shows as
// {"unreadable": "SSSS:OOOO"}. Read before the call, so it shows what the driver was given.
std::string describeArguments(gdi::Session& session, const gdi::EntryCall& call);

}  // namespace orvane::tools::trace
