#include "driver/core/entry_table.h"

#include "driver/core/data_segment.h"
#include "driver/core/inquire.h"
#include "driver/core/lib_entry.h"

namespace orvane::driver::ORVANE_BUILD_NAME {

namespace {

// Entries join this table as they are built; argument bytes are what each entry removes.
constexpr api::ProcedureDesc kProcedures[] = {
    {101, "INQUIRE", INQUIRE, 4},
};

// Room for the code that a data alias of the main code segment may patch.
constexpr uint16_t kCodeSegmentBytes = 0x1000;

constexpr api::ModuleDescription kModule = {
    api::kModuleAbiVersion,
    "DISPLAY",
    kBuild.description,
    kProcedures,
    std::size(kProcedures),
    nullptr,
    0,
    sizeof(DataSegment),
    initDataSegment,
    kCodeSegmentBytes,
    LibEntry,
};

}  // namespace

const api::ModuleDescription& moduleDescription() { return kModule; }

}  // namespace orvane::driver::ORVANE_BUILD_NAME
