#pragma once

// The builds a fuzz target links as static libraries, each in its own namespace.
#include "platform/api/module.h"

namespace orvane::driver {
namespace drv1024 {
const api::ModuleDescription& moduleDescription();
}
namespace drv800 {
const api::ModuleDescription& moduleDescription();
}
namespace drv32k {
const api::ModuleDescription& moduleDescription();
}
}  // namespace orvane::driver
