/*
 * Turns a recorded violation into the one-line message that ProtocolViolation carries as its
 * what() text: access number, port and value in hex, the kind's fixed phrase and, when there is
 * one, the detail in brackets.
 */
#include "platform/board/protocol_checker.h"

#include <cstdio>

namespace orvane::board {

const char* violationKindName(ViolationKind kind) {
  switch (kind) {
    case ViolationKind::QueueOverflow: return "write into a full command queue";
    case ViolationKind::ReadBeforeDataReady: return "pixel data read before data ready was seen";
    case ViolationKind::ReadWithoutCommand: return "pixel data read with no read command pending";
    case ViolationKind::LockedRegisterWrite: return "write to a locked CRTC register";
    case ViolationKind::StatusSpin: return "status polled for a state that never comes";
  }
  // The switch has no default label, so a compiler can warn about an unhandled kind.
  return "unknown violation";
}

std::string Violation::describe() const {
  char head[96];
  std::snprintf(head, sizeof head,
                "board protocol violation at access %llu, port %04Xh, value %04Xh: ",
                static_cast<unsigned long long>(sequence), port, value);
  std::string s = head;
  s += violationKindName(kind);
  if (!detail.empty()) {
    s += " (";
    s += detail;
    s += ")";
  }
  return s;
}

}  // namespace orvane::board
