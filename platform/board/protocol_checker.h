#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orvane::board {

enum class ViolationKind : uint8_t {
  QueueOverflow,        // an engine register written while all queue entries were in use
  ReadBeforeDataReady,  // E2E8h read before a status read had shown data ready
  ReadWithoutCommand,   // E2E8h read with no read command delivering data
  LockedRegisterWrite,  // a CRTC register written while its lock was closed (the write is lost)
  StatusSpin,           // the status polled endlessly for a state that can never come
};

const char* violationKindName(ViolationKind kind);

struct Violation {
  ViolationKind kind;
  uint16_t port;      // the port of the offending access
  uint16_t value;     // the value written, or the value the read returned
  uint64_t sequence;  // the access's sequence number (the first access is 1)
  std::string detail;

  std::string describe() const;
};

class ProtocolViolation : public std::runtime_error {
 public:
  explicit ProtocolViolation(Violation v) : std::runtime_error(v.describe()), violation_(v) {}
  const Violation& violation() const { return violation_; }

 private:
  Violation violation_;
};

// One port access as the bus delivered it.
struct PortAccess {
  enum class Direction : uint8_t { Read, Write };
  uint64_t sequence;
  uint16_t port;
  uint16_t value;
  uint8_t width;  // 8 or 16
  Direction direction;

  bool isWrite() const { return direction == Direction::Write; }
  friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

// Numbers the accesses, keeps the optional access log and records violations. In strict mode
// a violation is raised at the access that made it.
class ProtocolChecker {
 public:
  explicit ProtocolChecker(bool strict) : strict_(strict) {}

  uint64_t beginAccess() { return ++sequence_; }
  // A string transfer's units, each an access of its own.
  void advance(size_t count) { sequence_ += count; }
  uint64_t sequence() const { return sequence_; }

  bool logging() const { return logging_; }
  void setLogging(bool on) { logging_ = on; }
  void log(uint64_t sequence, uint16_t port, uint16_t value, uint8_t width, bool write) {
    if (logging_)
      log_.push_back({sequence, port, value, width,
                      write ? PortAccess::Direction::Write : PortAccess::Direction::Read});
  }
  const std::vector<PortAccess>& accessLog() const { return log_; }
  std::vector<PortAccess> takeAccessLog() { return std::exchange(log_, {}); }
  void clearAccessLog() { log_.clear(); }

  bool strict() const { return strict_; }
  void setStrict(bool strict) { strict_ = strict; }
  const std::vector<Violation>& violations() const { return violations_; }
  void clearViolations() { violations_.clear(); }

  // Told of each violation as it is recorded, before strict mode raises it.
  void setHook(std::function<void(const Violation&)> hook) { hook_ = std::move(hook); }

  void report(ViolationKind kind, uint16_t port, uint16_t value, std::string detail) {
    Violation v{kind, port, value, sequence_, std::move(detail)};
    violations_.push_back(v);
    if (hook_) hook_(violations_.back());
    if (strict_) throw ProtocolViolation(std::move(v));
  }

  // A restored board's checker keeps the host's side of the one it replaces.
  void takeOver(ProtocolChecker& old) {
    strict_ = old.strict_;
    logging_ = old.logging_;
    log_ = std::move(old.log_);
    violations_ = std::move(old.violations_);
    hook_ = std::move(old.hook_);
  }

  // The numbering goes on across a saved board; the record and the log are the host's.
  template <typename Archive>
  void serialize(Archive& a) {
    a.value(sequence_);
  }

 private:
  bool strict_;
  bool logging_ = false;
  uint64_t sequence_ = 0;
  std::vector<PortAccess> log_;
  std::vector<Violation> violations_;
  std::function<void(const Violation&)> hook_;
};

}  // namespace orvane::board
