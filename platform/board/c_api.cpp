// The C interface (orvane/board.h) over S3Board: arguments checked, nothing thrown across.
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "orvane/board.h"
#include "platform/board/s3_board.h"
#include "platform/board/scan_out_tracker.h"

using orvane::board::ProtocolViolation;
using orvane::board::S3Board;

// Joins a board with what the C interface keeps for its host. The declaration order matters:
// members are built in that order, and both tracker and bank are initialised from board.
struct orvane_board {
  explicit orvane_board(const orvane::board::BoardSettings& settings)
      : board(settings), tracker(board), bank(board.windowBank()) {}

  S3Board board;
  orvane::board::ScanOutTracker tracker;
  bool stopped = false;     // a strict board stopped at a violation
  bool windowOut = false;   // the host holds a pointer into the window
  uint8_t bank;             // the bank the host was last told of
  orvane_bank_callback bankCallback = nullptr;
  void* bankUser = nullptr;
  orvane_violation_callback violationCallback = nullptr;
  void* violationUser = nullptr;
};

namespace {

constexpr uint32_t kBankBytes = ORVANE_WINDOW_BYTES;

uint8_t* windowOf(orvane_board* b) {
  return b->board.windowMemory();
}

// Compares the board's current bank with the one last told to the host and calls back only on a
// difference. The new bank is stored before the callback runs, so a port write made from inside
// the callback does not report the same change again.
void noticeBank(orvane_board* b) {
  const uint8_t bank = b->board.windowBank();
  if (bank == b->bank) return;
  b->bank = bank;
  if (b->bankCallback) b->bankCallback(b->bankUser, windowOf(b), bank);
}

// Runs one call on the board: a strict board's violation stops it; nothing escapes.
template <typename F>
orvane_status guarded(orvane_board* b, F f) {
  try {
    return f();
  } catch (const ProtocolViolation&) {
    // The flag outlives the call: later port accesses get ORVANE_E_STOPPED from checkPort until a
    // resume or a successful restore clears it.
    b->stopped = true;
    return ORVANE_E_STOPPED;
  } catch (const std::bad_alloc&) {
    return ORVANE_E_MEMORY;
  } catch (...) {
    return ORVANE_E_INTERNAL;
  }
}

// A port access: the board, a port it claims, even for words, not stopped.
orvane_status checkPort(const orvane_board* b, uint16_t port, bool word) {
  if (!b) return ORVANE_E_NULL;
  // The port is judged before the stop flag, so an unclaimed port, or a word access at an odd one,
  // gives ORVANE_E_PORT even on a stopped board.
  if ((word && (port & 1)) || !b->board.claims(port)) return ORVANE_E_PORT;
  if (b->stopped) return ORVANE_E_STOPPED;
  return ORVANE_OK;
}

// Checks the access first and then runs f under guarded, so f may use b without a null test of its
// own. The wrapper lambda is there to turn f, which returns nothing, into a status.
template <typename F>
orvane_status portCall(orvane_board* b, uint16_t port, bool word, F f) {
  const orvane_status s = checkPort(b, port, word);
  if (s != ORVANE_OK) return s;
  return guarded(b, [&] {
    f();
    return ORVANE_OK;
  });
}

// A port write can switch the window bank, so a successful one is followed by noticeBank. After a
// failed one the comparison waits for the next successful write, mode set or restore.
template <typename F>
orvane_status writeCall(orvane_board* b, uint16_t port, bool word, F f) {
  const orvane_status s = portCall(b, port, word, f);
  if (b && s == ORVANE_OK) noticeBank(b);
  return s;
}

}  // namespace

extern "C" {

const char* orvane_status_text(orvane_status status) {
  switch (status) {
    case ORVANE_OK: return "done";
    case ORVANE_E_NULL: return "a pointer the call needs is null";
    case ORVANE_E_ARGUMENT: return "an argument is out of range";
    case ORVANE_E_PORT: return "not a port of the board, or a 16-bit access at an odd port";
    case ORVANE_E_BUFFER: return "the buffer is too short";
    case ORVANE_E_VERSION: return "a saved state of another version, or not a saved state";
    case ORVANE_E_MISMATCH: return "a saved state of a board with other firmware settings";
    case ORVANE_E_DAMAGED: return "a saved state that is cut short or inconsistent";
    case ORVANE_E_STOPPED: return "the strict board stopped at a protocol violation";
    case ORVANE_E_UNSUPPORTED: return "a video BIOS function the board does not provide";
    case ORVANE_E_MODE: return "a mode the board cannot show";
    case ORVANE_E_MEMORY: return "out of memory";
    case ORVANE_E_INTERNAL: return "an internal error";
  }
  return "an unknown status";
}

uint32_t orvane_board_version(void) {
  return ORVANE_BOARD_VERSION;
}

// The timing defaults come from a default-built BoardTiming, so the C interface and the board
// share one set of numbers. The size field is filled in too, as orvane_board_create rejects a
// configuration whose size is too small.
void orvane_board_default_config(orvane_board_config* config) {
  if (!config) return;
  const orvane::board::BoardTiming timing;
  *config = orvane_board_config{sizeof(orvane_board_config), 1024, 0, ORVANE_QUEUE_TIMED, 1, 0,
                                timing.entryNs, timing.pixelNs};
}

// The output pointer is cleared before the configuration is examined, so a refused configuration
// or a failed allocation leaves the caller with null and not with a stale handle.
orvane_status orvane_board_create(const orvane_board_config* config, orvane_board** board) {
  if (!config || !board) return ORVANE_E_NULL;
  *board = nullptr;
  // A size larger than this structure is accepted and the extra bytes are not looked at; a smaller
  // one is refused before the other fields are read.
  if (config->size < sizeof(orvane_board_config) ||
      (config->video_memory_kb != 512 && config->video_memory_kb != 1024) || config->queue < 0 ||
      config->queue > ORVANE_QUEUE_READ_COUNT)
    return ORVANE_E_ARGUMENT;
  orvane::board::BoardSettings s;
  // Kilobytes to bytes: 512 becomes 524288 and 1024 becomes 1048576, the two sizes the check above
  // lets through.
  s.videoMemoryBytes = config->video_memory_kb << 10;
  s.want256Colors = config->want_256_colors != 0;
  s.colorAddressing = config->mono_addressing == 0;
  s.strict = config->strict != 0;
  s.queue = config->queue == ORVANE_QUEUE_READ_COUNT ? orvane::board::QueueModel::ReadCount
                                                      : orvane::board::QueueModel::Timed;
  // The host keeps the time: no clock of the board's own runs on by accesses or skips ahead.
  s.timing.accessNs = 0;
  s.timing.skipPolling = false;
  // The instant queue is the timed model with both costs at zero, so it needs no queue model of
  // its own.
  s.timing.entryNs = config->queue == ORVANE_QUEUE_INSTANT ? 0 : config->entry_ns;
  s.timing.pixelNs = config->queue == ORVANE_QUEUE_INSTANT ? 0 : config->pixel_ns;
  try {
    auto* b = new orvane_board(s);
    // The hook looks up the callback at each violation, so the host may set, replace or remove it
    // at any time after creation.
    b->board.setViolationHook([b](const orvane::board::Violation& v) {
      if (!b->violationCallback) return;
      // This structure and its text live only for the duration of the callback; a host that wants
      // to keep the detail has to copy it.
      const orvane_violation cv{v.sequence, v.port, v.value, static_cast<int32_t>(v.kind),
                                v.detail.empty() ? orvane::board::violationKindName(v.kind)
                                                 : v.detail.c_str()};
      b->violationCallback(b->violationUser, &cv);
    });
    *board = b;
    return ORVANE_OK;
  } catch (const std::bad_alloc&) {
    return ORVANE_E_MEMORY;
  } catch (...) {
    return ORVANE_E_INTERNAL;
  }
}

void orvane_board_destroy(orvane_board* board) {
  delete board;
}

// A null board claims nothing, so the answer is 0 and not an error.
int orvane_board_claims(const orvane_board* board, uint16_t port) {
  return board && board->board.claims(port) ? 1 : 0;
}

// The value is written only when the access succeeds; on an error status the caller's variable
// keeps what it held.
orvane_status orvane_board_in8(orvane_board* b, uint16_t port, uint8_t* value) {
  if (!value) return ORVANE_E_NULL;
  return portCall(b, port, false, [&] { *value = b->board.read8(port); });
}

orvane_status orvane_board_in16(orvane_board* b, uint16_t port, uint16_t* value) {
  if (!value) return ORVANE_E_NULL;
  return portCall(b, port, true, [&] { *value = b->board.read16(port); });
}

orvane_status orvane_board_out8(orvane_board* b, uint16_t port, uint8_t value) {
  return writeCall(b, port, false, [&] { b->board.write8(port, value); });
}

orvane_status orvane_board_out16(orvane_board* b, uint16_t port, uint16_t value) {
  return writeCall(b, port, true, [&] { b->board.write16(port, value); });
}

// A null buffer is accepted when count is 0, but the call still goes through the port and stop
// checks.
orvane_status orvane_board_ins8(orvane_board* b, uint16_t port, uint8_t* data, size_t count) {
  if (!data && count > 0) return ORVANE_E_NULL;
  return portCall(b, port, false, [&] { b->board.readString8(port, data, count); });
}

orvane_status orvane_board_ins16(orvane_board* b, uint16_t port, uint16_t* data, size_t count) {
  if (!data && count > 0) return ORVANE_E_NULL;
  return portCall(b, port, true, [&] { b->board.readString16(port, data, count); });
}

orvane_status orvane_board_outs8(orvane_board* b, uint16_t port, const uint8_t* data,
                                 size_t count) {
  if (!data && count > 0) return ORVANE_E_NULL;
  return writeCall(b, port, false, [&] { b->board.writeString8(port, data, count); });
}

orvane_status orvane_board_outs16(orvane_board* b, uint16_t port, const uint16_t* data,
                                  size_t count) {
  if (!data && count > 0) return ORVANE_E_NULL;
  return writeCall(b, port, true, [&] { b->board.writeString16(port, data, count); });
}

// Goes to window memory without the port checks, so it also works while a strict board is stopped.
orvane_status orvane_board_window_read(orvane_board* b, uint32_t offset, void* data,
                                       size_t length) {
  if (!b || (!data && length > 0)) return ORVANE_E_NULL;
  // Testing length against what is left after offset avoids a sum that could overflow. An offset
  // of exactly kBankBytes passes with length 0 and fails with length 1.
  if (offset > kBankBytes || length > kBankBytes - offset) return ORVANE_E_ARGUMENT;
  b->board.readWindow(offset, static_cast<uint8_t*>(data), length);
  return ORVANE_OK;
}

orvane_status orvane_board_window_write(orvane_board* b, uint32_t offset, const void* data,
                                        size_t length) {
  if (!b || (!data && length > 0)) return ORVANE_E_NULL;
  if (offset > kBankBytes || length > kBankBytes - offset) return ORVANE_E_ARGUMENT;
  b->board.writeWindow(offset, static_cast<const uint8_t*>(data), length);
  return ORVANE_OK;
}

// Records that the host now holds a direct pointer, which orvane_board_frame consults later. The
// current bank also becomes the last one told, so the bank callback fires only for changes after
// this call.
orvane_status orvane_board_window_pointer(orvane_board* b, uint8_t** window, uint8_t* bank) {
  if (!b || !window) return ORVANE_E_NULL;
  b->windowOut = true;
  *window = windowOf(b);
  b->bank = b->board.windowBank();
  if (bank) *bank = b->bank;
  return ORVANE_OK;
}

orvane_status orvane_board_set_bank_callback(orvane_board* b, orvane_bank_callback callback,
                                             void* user) {
  if (!b) return ORVANE_E_NULL;
  b->bankCallback = callback;
  b->bankUser = user;
  // Takes the current bank as already known: installing a callback does not trigger it, only a
  // later change does.
  b->bank = b->board.windowBank();
  return ORVANE_OK;
}

orvane_status orvane_board_advance(orvane_board* b, uint64_t ns) {
  if (!b) return ORVANE_E_NULL;
  b->board.advanceClock(ns);
  return ORVANE_OK;
}

orvane_status orvane_board_clock(const orvane_board* b, uint64_t* ns) {
  if (!b || !ns) return ORVANE_E_NULL;
  *ns = b->board.clock();
  return ORVANE_OK;
}

// Neither tests nor clears the stop flag, so a mode can be set on a stopped board while its ports
// stay closed until a resume.
orvane_status orvane_board_set_mode(orvane_board* b, uint16_t mode) {
  if (!b) return ORVANE_E_NULL;
  return guarded(b, [&] {
    if (!b->board.setMode(mode)) return ORVANE_E_MODE;
    // A mode set may leave another bank in the window, so the host is told just as after a port
    // write.
    noticeBank(b);
    return ORVANE_OK;
  });
}

// Handles two functions of the video BIOS: the plain mode set with AH = 00h and the VESA mode set
// AX = 4F02h. Any other function leaves AX unchanged and returns ORVANE_E_UNSUPPORTED.
orvane_status orvane_board_int10(orvane_board* b, uint16_t* ax, uint16_t bx) {
  if (!b || !ax) return ORVANE_E_NULL;
  const uint16_t function = *ax;
  if ((function >> 8) == 0x00) {
    // Only the text mode is the board's own among the standard modes.
    if ((function & 0x7F) != 3) return ORVANE_E_UNSUPPORTED;
    // Bit 7 of AL moves up to bit 15 of the mode number, where the VESA form carries the same
    // request not to clear memory: 0083h becomes 8003h.
    return orvane_board_set_mode(b, (function & 0x80) ? 0x8003 : 0x0003);
  }
  if (function == 0x4F02) {
    // Bit 14, VESA's request for a linear frame buffer, is dropped before the mode is looked up:
    // 4101h is set as 0101h.
    const orvane_status s = orvane_board_set_mode(b, bx & 0xBFFF);
    // A mode the board cannot show is an answer for the calling program, so it goes into AX as
    // 014Fh and the call itself succeeds. Other errors go back to the host with AX untouched.
    if (s != ORVANE_OK && s != ORVANE_E_MODE) return s;
    *ax = s == ORVANE_OK ? 0x004F : 0x014F;
    return ORVANE_OK;
  }
  return ORVANE_E_UNSUPPORTED;
}

orvane_status orvane_board_frame_size(orvane_board* b, int32_t* width, int32_t* height) {
  if (!b || !width || !height) return ORVANE_E_NULL;
  const orvane::board::FrameSize size = orvane::board::frameSize(b->board.scanOut());
  *width = size.width;
  *height = size.height;
  return ORVANE_OK;
}

// Redraws only the rows the tracker reports as changed, so the caller has to keep the same pixel
// buffer from one frame to the next.
orvane_status orvane_board_frame(orvane_board* b, uint32_t* pixels, size_t pitch,
                                 size_t buffer_words, int32_t* first_changed,
                                 int32_t* last_changed) {
  if (!b || !pixels || !first_changed || !last_changed) return ORVANE_E_NULL;
  const orvane::board::FrameSize size = orvane::board::frameSize(b->board.scanOut());
  const auto width = static_cast<size_t>(size.width);
  const auto height = static_cast<size_t>(size.height);
  if (pitch < width) return ORVANE_E_ARGUMENT;
  // The last row needs only its visible pixels, not a full pitch. For 640 by 480 with a pitch of
  // 700 that makes 700 * 479 + 640 = 335940 words.
  if (height > 0 && buffer_words < pitch * (height - 1) + width) return ORVANE_E_BUFFER;
  return guarded(b, [&] {
    if (b->windowOut) windowOf(b);  // writes through the host's pointer are not seen
    const std::vector<orvane::board::RowRange>& changed = b->tracker.update();
    *first_changed = *last_changed = 0;
    for (const orvane::board::RowRange& r : changed) {
      b->tracker.render(r, pixels + static_cast<size_t>(r.first) * pitch, pitch);
      // Equal values mean no range has been recorded yet. Ranges 10 to 20 and 40 to 50 are
      // reported as 10 and 50, although the rows between them were not rendered.
      if (*first_changed == *last_changed) *first_changed = r.first;
      *last_changed = r.last;
    }
    return ORVANE_OK;
  });
}

orvane_status orvane_board_set_violation_callback(orvane_board* b,
                                                  orvane_violation_callback callback,
                                                  void* user) {
  if (!b) return ORVANE_E_NULL;
  b->violationCallback = callback;
  b->violationUser = user;
  return ORVANE_OK;
}

// Clears only the flag; the board goes on from whatever state the violation left it in.
orvane_status orvane_board_resume(orvane_board* b) {
  if (!b) return ORVANE_E_NULL;
  b->stopped = false;
  return ORVANE_OK;
}

orvane_status orvane_board_access_count(const orvane_board* b, uint64_t* count) {
  if (!b || !count) return ORVANE_E_NULL;
  *count = b->board.accessCount();
  return ORVANE_OK;
}

// Builds a whole saved state just to measure it, so it costs about as much as saving.
orvane_status orvane_board_state_size(orvane_board* b, size_t* size) {
  if (!b || !size) return ORVANE_E_NULL;
  return guarded(b, [&] {
    *size = b->board.saveState().size();
    return ORVANE_OK;
  });
}

orvane_status orvane_board_save_state(orvane_board* b, void* buffer, size_t size,
                                      size_t* written) {
  if (!b || !buffer) return ORVANE_E_NULL;
  return guarded(b, [&] {
    const std::vector<uint8_t> state = b->board.saveState();
    // Reported before the length check, so a caller whose buffer is too short learns the size it
    // needs.
    if (written) *written = state.size();
    if (size < state.size()) return ORVANE_E_BUFFER;
    std::memcpy(buffer, state.data(), state.size());
    return ORVANE_OK;
  });
}

// Only a restored state clears the stop flag and reports the bank; each refusal returns its own
// status first. The host's callbacks and their user pointers stay as they were.
orvane_status orvane_board_restore_state(orvane_board* b, const void* buffer, size_t size) {
  if (!b || !buffer) return ORVANE_E_NULL;
  return guarded(b, [&] {
    using Result = S3Board::RestoreResult;
    switch (b->board.restoreState({static_cast<const uint8_t*>(buffer), size})) {
      case Result::Restored: break;
      case Result::BadVersion: return ORVANE_E_VERSION;
      case Result::OtherFirmware: return ORVANE_E_MISMATCH;
      case Result::Damaged: return ORVANE_E_DAMAGED;
    }
    b->stopped = false;
    noticeBank(b);
    return ORVANE_OK;
  });
}

}  // extern "C"
