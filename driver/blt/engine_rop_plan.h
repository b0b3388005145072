#pragma once

#include <array>
#include <cstdint>

#include "driver/builds/this_build.h"

// EngineRopPlan: every ROP3 as a short list of single-mix engine operations (EngineOp bytes)
// applied in turn to a target. One entry serves a ROP3 index below 80h and its complement.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// EngineOp: exactly one of bits 0-3 names the operation, bits 4-7 carry its mix.
namespace engine_op {
inline constexpr uint8_t kInvert = 0x01;       // NOT target
inline constexpr uint8_t kSource = 0x02;       // source rectangle into the target
inline constexpr uint8_t kPattern = 0x04;      // brush pattern into the target
inline constexpr uint8_t kDestination = 0x08;  // target and destination combined
constexpr uint8_t mixOf(uint8_t op) {
  return static_cast<uint8_t>(op >> 4);
}
}  // namespace engine_op

// Plan flags.
namespace plan_flag {
inline constexpr uint8_t kSource = 0x10;
inline constexpr uint8_t kPattern = 0x20;
inline constexpr uint8_t kScratch = 0x40;  // needs the temporary in the scratch band
inline constexpr uint8_t kLastNot = 0x80;  // the complement drops the final NOT instead
}  // namespace plan_flag

inline constexpr int kMaxPlanOps = 6;

struct EnginePlan {
  uint8_t flags = 0;  // 0: the pair has no plan
  uint8_t count = 0;
  std::array<uint8_t, kMaxPlanOps> ops{};
};

// The plan stored for index 00h-7Fh of this build.
const EnginePlan& EngineRopPlan(uint8_t index);

// WHITENESS does not use the table: one pattern operation with mix 2.
inline constexpr EnginePlan kWhitenessPlan{0, 1, {0x24}};

}  // namespace orvane::driver::ORVANE_BUILD_NAME
