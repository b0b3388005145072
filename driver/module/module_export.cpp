// The one symbol a driver library exports: the loader finds the module through it.
#include "driver/module/entry_table.h"

extern "C" __attribute__((visibility("default"))) const orvane::api::ModuleDescription*
orvane_module_description() {
  return &orvane::driver::moduleDescription();
}
