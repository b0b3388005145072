/* The emulated S3 86C911 board as a device for an emulator: port handlers, the A000h window,
 * a clock the host advances, the video BIOS's mode set, the frame, violations and saved
 * states. C, self-contained: only the C library's headers. Every call returns an
 * orvane_status; none aborts, and nothing thrown inside the board crosses this interface. */
#ifndef ORVANE_BOARD_H
#define ORVANE_BOARD_H

#include <stddef.h>
#include <stdint.h>

#define ORVANE_BOARD_VERSION_MAJOR 0
#define ORVANE_BOARD_VERSION_MINOR 1
#define ORVANE_BOARD_VERSION ((ORVANE_BOARD_VERSION_MAJOR << 16) | ORVANE_BOARD_VERSION_MINOR)

#ifdef __cplusplus
extern "C" {
#endif

typedef struct orvane_board orvane_board;

typedef enum orvane_status {
  ORVANE_OK = 0,
  ORVANE_E_NULL = -1,        /* a pointer the call needs is null (the board, an out value) */
  ORVANE_E_ARGUMENT = -2,    /* a value out of range: memory size, queue model, window offset */
  ORVANE_E_PORT = -3,        /* not one of the board's ports, or a 16-bit access at an odd one */
  ORVANE_E_BUFFER = -4,      /* the buffer is too short */
  ORVANE_E_VERSION = -5,     /* a saved state of another version (or not one at all) */
  ORVANE_E_MISMATCH = -6,    /* a saved state of a board with other firmware settings */
  ORVANE_E_DAMAGED = -7,     /* a saved state that is cut short or inconsistent */
  ORVANE_E_STOPPED = -8,     /* a strict board stopped at a protocol violation */
  ORVANE_E_UNSUPPORTED = -9, /* a video BIOS function the board leaves to the host's BIOS */
  ORVANE_E_MODE = -10,       /* a mode the board cannot show with its video memory */
  ORVANE_E_MEMORY = -11,     /* the host ran out of memory */
  ORVANE_E_INTERNAL = -12    /* anything else went wrong inside; the board is as it was */
} orvane_status;

/* A short English text for a status. */
const char* orvane_status_text(orvane_status status);
/* ORVANE_BOARD_VERSION of the library linked, to check against the header's. */
uint32_t orvane_board_version(void);

/* How the command queue drains and vertical retrace comes and goes. */
enum {
  ORVANE_QUEUE_TIMED = 0,      /* by the clock: the engine finishes work at the chip's rates */
  ORVANE_QUEUE_INSTANT = 1,    /* every command is done the moment it arrives */
  ORVANE_QUEUE_READ_COUNT = 2  /* adversarial: entries retire only as the status is read, and
                                  retrace follows the reads of 3DAh: proves every wait */
};

typedef struct orvane_board_config {
  uint32_t size;             /* sizeof(orvane_board_config) */
  uint32_t video_memory_kb;  /* 512 or 1024 */
  int32_t strict;            /* nonzero: a protocol violation stops the board; otherwise it
                                goes on as the hardware would */
  int32_t queue;             /* ORVANE_QUEUE_... */
  int32_t want_256_colors;   /* the firmware's choice (CRTC 41h bit 4) */
  int32_t mono_addressing;   /* CRTC at 3B4h instead of 3D4h */
  uint32_t entry_ns;         /* timed queue: one register write, once the engine reaches it */
  uint32_t pixel_ns;         /* timed queue: each pixel of a fill, copy or line */
} orvane_board_config;

/* 1 MB, lenient, timed at the chip's rates, 256 colours, colour addressing. */
void orvane_board_default_config(orvane_board_config* config);
orvane_status orvane_board_create(const orvane_board_config* config, orvane_board** board);
/* A null board is ignored. */
void orvane_board_destroy(orvane_board* board);

/* Ports: the engine's xxE8h registers, the VGA ports 3B4h-3DAh, and E0h (the I/O delay). An
 * emulator routes exactly the ports orvane_board_claims answers 1 for. 16-bit accesses and
 * their string forms need an even port; the string forms move `count` units through the one
 * port (pixel data in bulk). */
int orvane_board_claims(const orvane_board* board, uint16_t port);
orvane_status orvane_board_in8(orvane_board* board, uint16_t port, uint8_t* value);
orvane_status orvane_board_in16(orvane_board* board, uint16_t port, uint16_t* value);
orvane_status orvane_board_out8(orvane_board* board, uint16_t port, uint8_t value);
orvane_status orvane_board_out16(orvane_board* board, uint16_t port, uint16_t value);
orvane_status orvane_board_ins8(orvane_board* board, uint16_t port, uint8_t* data, size_t count);
orvane_status orvane_board_ins16(orvane_board* board, uint16_t port, uint16_t* data, size_t count);
orvane_status orvane_board_outs8(orvane_board* board, uint16_t port, const uint8_t* data,
                                 size_t count);
orvane_status orvane_board_outs16(orvane_board* board, uint16_t port, const uint16_t* data,
                                  size_t count);

/* The A000h window: 64 KB of video memory, the bank CRTC 35h names. Either reads and writes
 * at an offset (offset + length at most 65536), or a pointer the host maps and a callback
 * told of each bank change (the pointer it gives is the new bank's). While a pointer is out,
 * every frame counts the bank's rows as changed, since writes through it are not seen. */
#define ORVANE_WINDOW_BYTES 65536u
orvane_status orvane_board_window_read(orvane_board* board, uint32_t offset, void* data,
                                       size_t length);
orvane_status orvane_board_window_write(orvane_board* board, uint32_t offset, const void* data,
                                        size_t length);
typedef void (*orvane_bank_callback)(void* user, uint8_t* window, uint8_t bank);
orvane_status orvane_board_window_pointer(orvane_board* board, uint8_t** window, uint8_t* bank);
/* A null callback stops the notices. */
orvane_status orvane_board_set_bank_callback(orvane_board* board, orvane_bank_callback callback,
                                             void* user);

/* The clock, in nanoseconds: the timed queue drains and vertical retrace (60 Hz) comes by it.
 * The host advances it as its emulated time goes on; the read-count queue ignores it. */
orvane_status orvane_board_advance(orvane_board* board, uint64_t ns);
orvane_status orvane_board_clock(const orvane_board* board, uint64_t* ns);

/* The video BIOS's mode set. orvane_board_set_mode takes the board's mode numbers: 3 (text),
 * 201h-206h, 301h; bit 15 keeps video memory. orvane_board_int10 takes INT 10h's registers:
 * AH = 00h with AL = 3 or 83h, and AX = 4F02h with the mode in BX (bit 14, a linear frame
 * buffer, is ignored); it sets AX as the BIOS returns it (4F02h: 004Fh, or 014Fh for a mode
 * the board lacks). Other functions give ORVANE_E_UNSUPPORTED: the host's BIOS answers them. */
orvane_status orvane_board_set_mode(orvane_board* board, uint16_t mode);
orvane_status orvane_board_int10(orvane_board* board, uint16_t* ax, uint16_t bx);

/* What the monitor shows, as 32-bit words 0x00RRGGBB (XRGB8888), row y at pixels + y * pitch
 * words. The buffer keeps the picture between calls: a call converts only the rows changed
 * since the last one, and gives their range [first_changed, last_changed) (empty when
 * nothing changed; the whole frame at the first call and when the size changed). */
orvane_status orvane_board_frame_size(orvane_board* board, int32_t* width, int32_t* height);
orvane_status orvane_board_frame(orvane_board* board, uint32_t* pixels, size_t pitch,
                                 size_t buffer_words, int32_t* first_changed,
                                 int32_t* last_changed);

/* A protocol violation: the access's number (the board's first access is 1), its port and
 * value, the kind and a reason. A lenient board goes on; a strict one gives ORVANE_E_STOPPED
 * for that access and every later port access until orvane_board_resume or a restore. */
enum {
  ORVANE_VIOLATION_QUEUE_OVERFLOW = 0,
  ORVANE_VIOLATION_READ_BEFORE_DATA_READY = 1,
  ORVANE_VIOLATION_READ_WITHOUT_COMMAND = 2,
  ORVANE_VIOLATION_LOCKED_REGISTER_WRITE = 3,
  ORVANE_VIOLATION_STATUS_SPIN = 4
};
typedef struct orvane_violation {
  uint64_t access;
  uint16_t port;
  uint16_t value;
  int32_t kind;
  const char* reason; /* valid during the callback */
} orvane_violation;
typedef void (*orvane_violation_callback)(void* user, const orvane_violation* violation);
orvane_status orvane_board_set_violation_callback(orvane_board* board,
                                                  orvane_violation_callback callback,
                                                  void* user);
orvane_status orvane_board_resume(orvane_board* board);
/* Port accesses so far. */
orvane_status orvane_board_access_count(const orvane_board* board, uint64_t* count);

/* The whole board (video memory, engine and command in progress, queue, CRTC, DAC, text
 * screen, clock) as bytes beginning with a version, and back into a board of the same video
 * memory and firmware. A refused restore leaves the board as it was. */
#define ORVANE_BOARD_STATE_VERSION 1u
orvane_status orvane_board_state_size(orvane_board* board, size_t* size);
orvane_status orvane_board_save_state(orvane_board* board, void* buffer, size_t size,
                                      size_t* written);
orvane_status orvane_board_restore_state(orvane_board* board, const void* buffer, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* ORVANE_BOARD_H */
