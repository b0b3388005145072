#pragma once

#include <map>
#include <string>
#include <vector>

#include "gdi/dc/device_context.h"
#include "gdi/metafile/metafile.h"

// Plays a metafile's records on a device context, as PlayMetaFile does: the object table of
// mtNoObjects slots, each record's parameters checked against what its function needs.
namespace orvane::gdi::metafile {

struct PlaySummary {
  int records = 0;    // played, escapes included
  int refused = 0;    // records that drew less than GDI would have (a driver's refusal, a
                      // format not played)
  int simulated = 0;  // records GDI drew itself for the driver
  int escapes = 0;    // META_ESCAPE records, ignored
  std::map<std::string, int> unknown;  // functions the format does not define, by name
  std::map<std::string, int> unplayed;  // defined functions this GDI does not play, by name
  std::vector<std::string> fonts;        // "Arial -16 -> MS Sans Serif 13 rows" once each
  std::vector<std::string> fontDetails;  // the same with the rule that chose each
};

// Bounds that keep a play's memory small whatever a file says.
inline constexpr size_t kMaxTextBytes = 32767;

// Plays every record; MetafileError (record number, offset, function) for a record whose size
// contradicts what its function needs, an object index outside the table, a table that is
// full, or a save past DeviceContext::kMaxSaves.
PlaySummary play(const Metafile& file, DeviceContext& dc);

// "N records played, N refused, N simulated, N escapes ignored[, N unknown (NAME xN, ...)]
// [, N not played (...)][; fonts: A -> B, ...]".
std::string summaryLine(const PlaySummary& summary);

}  // namespace orvane::gdi::metafile
