#pragma once

// The build this translation unit is compiled for. Each build's code lives in an inline
// namespace of its own, so the static libraries of several builds link into one program.
#include "driver/builds/build_config.h"

#ifndef ORVANE_BUILD_NAME
#error "compile the driver with ORVANE_BUILD_NAME set to a build (drv1024, drv32k, ...)"
#endif

namespace orvane::driver {
inline namespace ORVANE_BUILD_NAME {

inline constexpr const BuildConfig& kBuild = configFor(BuildId::ORVANE_BUILD_NAME);
inline constexpr bool kHiColor = kBuild.hiColor;

}  // namespace ORVANE_BUILD_NAME
}  // namespace orvane::driver
