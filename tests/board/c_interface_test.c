/* The board's C interface, compiled as C: every call refuses bad arguments with its error
 * code, and a board driven through it draws, reports violations and saves its state. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "orvane/board.h"

/* Runs five test functions in turn from main and turns the number of failed expectations into the
   exit code. A failed check does not end its test: it prints a message, adds one to this count and
   goes on, so later checks may run on what the failure left behind. Each test makes and destroys
   its own boards, and this count is the one piece of state they share. The drawing tests send
   engine registers through reg, which polls for queue room first; testViolations skips it so that
   the queue overflows. */
static int failures = 0;

/* The condition is evaluated once, so a call with effects may stand in it. The do-while makes the
   macro a single statement, which keeps it usable after an unbraced if. */
#define EXPECT(cond)                                                 \
  do {                                                               \
    if (!(cond)) {                                                   \
      fprintf(stderr, "%s:%d: expected %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                    \
    }                                                                \
  } while (0)
#define EXPECT_STATUS(call, status) EXPECT((call) == (status))

enum { kStatus = 0x9AE8, kPixelData = 0xE2E8 };

/* Starts from the defaults so that the fields not set here, the size among them, are ones the
   board accepts. Failure ends the program instead of counting, because the callers use the board
   without checking it. The caller destroys it. */
static orvane_board* make(int queue, int strict) {
  orvane_board_config c;
  orvane_board* b = NULL;
  orvane_board_default_config(&c);
  c.queue = queue;
  c.strict = strict;
  if (orvane_board_create(&c, &b) != ORVANE_OK) {
    fprintf(stderr, "cannot create a board\n");
    exit(1);
  }
  return b;
}

/* Waits until n queue entries are free; n must be 1 to 8. The low byte of the status has a bit set
   for each entry in use, filled from bit 0, so for n = 5 it waits for bit 3 to clear, which leaves
   at most three in use. Each failed poll moves the clock by a microsecond, since a timed queue
   would never drain otherwise. After 100,000 polls it gives up silently, and the write that
   follows shows the trouble. */
static void waitQueue(orvane_board* b, int n) {
  uint16_t s = 0xFFFF;
  int reads = 0;
  while (reads++ < 100000 && orvane_board_in16(b, kStatus, &s) == ORVANE_OK &&
         (s & (1u << (8 - n))))
    orvane_board_advance(b, 1000);
}

/* Waits for one entry for each write, because a strict board stops at a write into a full queue. */
static void reg(orvane_board* b, uint16_t port, uint16_t value) {
  waitQueue(b, 1);
  EXPECT_STATUS(orvane_board_out16(b, port, value), ORVANE_OK);
}

/* A 16 x 4 rectangle of host pixels at (x, y), of which `words` are sent now. */
static void hostRectangle(orvane_board* b, int x, int y, const uint16_t* pixels, size_t words) {
  /* The top four bits of a value sent to this port choose the register behind it: 0xA000 puts 0 in
     register 0xA, and the plain 3 further down goes to register 0, the height less one. */
  reg(b, 0xBEE8, 0xA000);
  reg(b, 0xBAE8, 0x47);
  reg(b, 0x86E8, (uint16_t)x);
  reg(b, 0x82E8, (uint16_t)y);
  /* Sizes are sent less one: 15 for 16 pixels, as 3 below is for 4 rows. */
  reg(b, 0x96E8, 15);
  reg(b, 0xBEE8, 3);
  /* The command comes last, as it starts the drawing with the values set above. */
  reg(b, 0x9AE8, 0x53B1);
  /* The whole rectangle is 64 one-byte pixels, or 32 words. With fewer, the command stays in
     progress and waits for the rest. */
  EXPECT_STATUS(orvane_board_outs16(b, kPixelData, pixels, words), ORVANE_OK);
}

static void testBadArguments(void) {
  orvane_board_config c;
  orvane_board* b = NULL;
  uint8_t v8;
  uint16_t v16, ax;
  uint8_t bytes[16] = {0};
  uint16_t words[8] = {0};
  uint8_t* window;
  uint64_t ns;
  int32_t w, h, first, last;
  size_t size;
  uint32_t frame[4];

  orvane_board_default_config(NULL); /* ignored */
  orvane_board_default_config(&c);
  EXPECT_STATUS(orvane_board_create(NULL, &b), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_create(&c, NULL), ORVANE_E_NULL);
  c.video_memory_kb = 2048;
  EXPECT_STATUS(orvane_board_create(&c, &b), ORVANE_E_ARGUMENT);
  EXPECT(b == NULL);
  /* The defaults are loaded again before each bad field, so that only one thing is wrong at a
     time. */
  orvane_board_default_config(&c);
  c.queue = 7;
  EXPECT_STATUS(orvane_board_create(&c, &b), ORVANE_E_ARGUMENT);
  orvane_board_default_config(&c);
  /* Smaller than the structure itself, so the board cannot take the fields to be there. */
  c.size = 4;
  EXPECT_STATUS(orvane_board_create(&c, &b), ORVANE_E_ARGUMENT);
  orvane_board_destroy(NULL);

  /* A null board. */
  EXPECT(orvane_board_claims(NULL, kStatus) == 0);
  EXPECT_STATUS(orvane_board_in8(NULL, 0x3DA, &v8), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_in16(NULL, kStatus, &v16), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_out8(NULL, 0x3C8, 0), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_out16(NULL, 0xA6E8, 0), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_ins8(NULL, kPixelData, bytes, 1), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_ins16(NULL, kPixelData, words, 1), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_outs8(NULL, kPixelData, bytes, 1), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_outs16(NULL, kPixelData, words, 1), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_window_read(NULL, 0, bytes, 1), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_window_write(NULL, 0, bytes, 1), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_window_pointer(NULL, &window, NULL), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_set_bank_callback(NULL, NULL, NULL), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_advance(NULL, 1), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_clock(NULL, &ns), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_set_mode(NULL, 0x205), ORVANE_E_NULL);
  /* A request that succeeds on a real board further down, so only the null board can be the reason
     for the refusal. */
  ax = 0x4F02;
  EXPECT_STATUS(orvane_board_int10(NULL, &ax, 0x205), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_frame_size(NULL, &w, &h), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_frame(NULL, frame, 1, 4, &first, &last), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_set_violation_callback(NULL, NULL, NULL), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_resume(NULL), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_access_count(NULL, &ns), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_state_size(NULL, &size), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_save_state(NULL, bytes, sizeof bytes, &size), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_restore_state(NULL, bytes, sizeof bytes), ORVANE_E_NULL);

  b = make(ORVANE_QUEUE_TIMED, 0);
  /* Null out values. */
  EXPECT_STATUS(orvane_board_in8(b, 0x3DA, NULL), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_in16(b, kStatus, NULL), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_ins16(b, kPixelData, NULL, 2), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_outs16(b, kPixelData, NULL, 2), ORVANE_E_NULL);
  /* With no words to send, the null pointer is not an error, unlike the two words above. */
  EXPECT_STATUS(orvane_board_outs16(b, kPixelData, NULL, 0), ORVANE_OK);
  EXPECT_STATUS(orvane_board_window_read(b, 0, NULL, 1), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_window_pointer(b, NULL, NULL), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_clock(b, NULL), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_int10(b, NULL, 0), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_frame_size(b, NULL, &h), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_frame(b, NULL, 1, 4, &first, &last), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_state_size(b, NULL), ORVANE_E_NULL);
  /* A null buffer of length 0 is no way to ask for the size; orvane_board_state_size is there for
     that. */
  EXPECT_STATUS(orvane_board_save_state(b, NULL, 0, &size), ORVANE_E_NULL);
  EXPECT_STATUS(orvane_board_restore_state(b, NULL, 0), ORVANE_E_NULL);

  /* Odd ports for words, and ports that are not the board's. */
  EXPECT_STATUS(orvane_board_in16(b, 0x9AE9, &v16), ORVANE_E_PORT);
  EXPECT_STATUS(orvane_board_out16(b, 0xA6E9, 1), ORVANE_E_PORT);
  EXPECT_STATUS(orvane_board_ins16(b, 0xE2E9, words, 1), ORVANE_E_PORT);
  EXPECT_STATUS(orvane_board_outs16(b, 0xE2E9, words, 1), ORVANE_E_PORT);
  EXPECT_STATUS(orvane_board_in8(b, 0x0060, &v8), ORVANE_E_PORT);
  EXPECT_STATUS(orvane_board_out16(b, 0x1234, 0), ORVANE_E_PORT);
  EXPECT(orvane_board_claims(b, 0x9AE8) == 1 && orvane_board_claims(b, 0x0060) == 0);
  EXPECT_STATUS(orvane_board_in8(b, 0x9AE9, &v8), ORVANE_OK); /* bytes may be odd */

  /* The window: offsets and lengths past its 64 KB. */
  EXPECT_STATUS(orvane_board_window_read(b, ORVANE_WINDOW_BYTES, bytes, 1), ORVANE_E_ARGUMENT);
  EXPECT_STATUS(orvane_board_window_write(b, ORVANE_WINDOW_BYTES - 1, bytes, 2),
                ORVANE_E_ARGUMENT);
  /* Offset plus length wraps to 1 in 32 bits, so a bounds check that simply added them would let
     this through. */
  EXPECT_STATUS(orvane_board_window_write(b, 0xFFFFFFFFu, bytes, 2), ORVANE_E_ARGUMENT);
  EXPECT_STATUS(orvane_board_window_read(b, ORVANE_WINDOW_BYTES - 1, bytes, 1), ORVANE_OK);
  /* The end of the window is a valid offset as long as nothing is read there. */
  EXPECT_STATUS(orvane_board_window_read(b, ORVANE_WINDOW_BYTES, bytes, 0), ORVANE_OK);

  /* Modes and BIOS functions. */
  EXPECT_STATUS(orvane_board_set_mode(b, 0x999), ORVANE_E_MODE);
  ax = 0x4F02;
  /* The call itself succeeds because the BIOS function was handled; the failure goes to ax, where
     a program would look: 4Fh in the low byte for a known function, 01h in the high byte for
     failed. orvane_board_set_mode reports the same mode through its status instead. */
  EXPECT_STATUS(orvane_board_int10(b, &ax, 0x999), ORVANE_OK);
  EXPECT(ax == 0x014F);
  ax = 0x0013;
  EXPECT_STATUS(orvane_board_int10(b, &ax, 0), ORVANE_E_UNSUPPORTED);
  ax = 0x1130;
  EXPECT_STATUS(orvane_board_int10(b, &ax, 0), ORVANE_E_UNSUPPORTED);

  /* Frames into a buffer too short, or rows narrower than the frame. */
  ax = 0x4F02;
  EXPECT_STATUS(orvane_board_int10(b, &ax, 0x205), ORVANE_OK);
  EXPECT(ax == 0x004F);
  EXPECT_STATUS(orvane_board_frame_size(b, &w, &h), ORVANE_OK);
  EXPECT(w == 1024 && h == 768);
  EXPECT_STATUS(orvane_board_frame(b, frame, 1024, 4, &first, &last), ORVANE_E_BUFFER);
  /* The length claimed here is far more than the four words frame has, so the row width must be
     refused before any pixel is written. */
  EXPECT_STATUS(orvane_board_frame(b, frame, 2, 1024 * 768, &first, &last), ORVANE_E_ARGUMENT);

  /* State buffers too short, damaged or foreign. */
  EXPECT_STATUS(orvane_board_state_size(b, &size), ORVANE_OK);
  EXPECT(size > 1024 * 1024);
  /* The same size variable sizes the allocation below, so a save that fails for lack of room must
     not leave a smaller number in it. */
  EXPECT_STATUS(orvane_board_save_state(b, bytes, sizeof bytes, &size), ORVANE_E_BUFFER);
  EXPECT_STATUS(orvane_board_restore_state(b, bytes, sizeof bytes), ORVANE_E_VERSION);
  {
    unsigned char* state = malloc(size);
    size_t written = 0;
    orvane_board* half;
    orvane_board_config hc;
    EXPECT(state != NULL);
    EXPECT_STATUS(orvane_board_save_state(b, state, size, &written), ORVANE_OK);
    EXPECT(written == size);
    EXPECT_STATUS(orvane_board_restore_state(b, state, size - 1), ORVANE_E_DAMAGED);
    /* Twelve bytes take in the magic, version and memory size, so the header is recognised and the
       missing rest makes it damaged rather than a wrong version. */
    EXPECT_STATUS(orvane_board_restore_state(b, state, 12), ORVANE_E_DAMAGED);
    state[4] ^= 0xFF; /* the version */
    EXPECT_STATUS(orvane_board_restore_state(b, state, size), ORVANE_E_VERSION);
    /* A second XOR brings the version back; the buffer has to be whole again for the next two
       restores. */
    state[4] ^= 0xFF;
    orvane_board_default_config(&hc);
    hc.video_memory_kb = 512;
    EXPECT_STATUS(orvane_board_create(&hc, &half), ORVANE_OK);
    EXPECT_STATUS(orvane_board_restore_state(half, state, size), ORVANE_E_MISMATCH);
    orvane_board_destroy(half);
    /* The untouched state is still accepted, which shows that the refusals above came from what
       was changed and not from the buffer. */
    EXPECT_STATUS(orvane_board_restore_state(b, state, size), ORVANE_OK);
    free(state);
  }
  EXPECT(orvane_status_text(ORVANE_E_PORT) != NULL);
  EXPECT(orvane_board_version() == ORVANE_BOARD_VERSION);
  orvane_board_destroy(b);
}

struct Seen {
  int count;
  orvane_violation last;
};

static void onViolation(void* user, const orvane_violation* v) {
  struct Seen* seen = (struct Seen*)user;
  ++seen->count;
  seen->last = *v;
  /* The copy drops the text pointer, so nothing reads it after the callback has returned. */
  seen->last.reason = NULL;
}

/* A lenient board reports a write into a full queue and goes on; a strict one stops. */
static void testViolations(void) {
  int strict;
  for (strict = 0; strict <= 1; ++strict) {
    orvane_board* b = make(ORVANE_QUEUE_READ_COUNT, strict);
    struct Seen seen = {0, {0, 0, 0, 0, NULL}};
    uint64_t accesses = 0;
    int i;
    orvane_status last = ORVANE_OK;
    EXPECT_STATUS(orvane_board_set_mode(b, 0x205), ORVANE_OK);
    EXPECT_STATUS(orvane_board_set_violation_callback(b, onViolation, &seen), ORVANE_OK);
    /* No status read at all: the first write already has no entry granted. */
    for (i = 0; i < 3 && last == ORVANE_OK; ++i) last = orvane_board_out16(b, 0xA6E8, 0x55);
    EXPECT(seen.count == (strict ? 1 : 3));
    EXPECT(seen.last.kind == ORVANE_VIOLATION_QUEUE_OVERFLOW);
    EXPECT(seen.last.port == 0xA6E8 && seen.last.value == 0x55);
    EXPECT_STATUS(orvane_board_access_count(b, &accesses), ORVANE_OK);
    /* The last violation came from the latest port access, so its number equals the running count. */
    EXPECT(seen.last.access == accesses);
    if (strict) {
      uint8_t v;
      EXPECT(last == ORVANE_E_STOPPED);
      /* Once stopped, the board refuses even a read that has nothing to do with the queue, until
         it is resumed. */
      EXPECT_STATUS(orvane_board_in8(b, 0x3DA, &v), ORVANE_E_STOPPED);
      EXPECT_STATUS(orvane_board_resume(b), ORVANE_OK);
      EXPECT_STATUS(orvane_board_in8(b, 0x3DA, &v), ORVANE_OK);
    } else {
      EXPECT(last == ORVANE_OK);
    }
    orvane_board_destroy(b);
  }
}

struct Bank {
  int calls;
  uint8_t bank;
  uint8_t* window;
};

static void onBank(void* user, uint8_t* window, uint8_t bank) {
  struct Bank* seen = (struct Bank*)user;
  ++seen->calls;
  seen->bank = bank;
  seen->window = window;
}

/* The window follows CRTC 35h, through offsets and through the pointer the callback gives. */
static void testWindow(void) {
  orvane_board* b = make(ORVANE_QUEUE_TIMED, 1);
  struct Bank seen = {0, 0, NULL};
  uint8_t* window = NULL;
  /* Starts at 99 so that a call which never stores the bank is noticed. */
  uint8_t bank = 99, byte = 0;
  const uint8_t pattern[3] = {7, 8, 9};
  uint8_t back[3] = {0, 0, 0};
  uint32_t* frame = malloc(1024u * 768u * 4u);
  int32_t first = -1, last = -1;
  EXPECT_STATUS(orvane_board_set_mode(b, 0x205), ORVANE_OK);
  EXPECT_STATUS(orvane_board_window_pointer(b, &window, &bank), ORVANE_OK);
  EXPECT(bank == 0 && window != NULL);
  EXPECT_STATUS(orvane_board_set_bank_callback(b, onBank, &seen), ORVANE_OK);
  /* Besides showing the full range, this first frame is the starting point for the changed rows
     reported by the next one. */
  EXPECT_STATUS(orvane_board_frame(b, frame, 1024, 1024u * 768u, &first, &last), ORVANE_OK);
  EXPECT(first == 0 && last == 768);
  /* Bank 2 through the S3 register unlock. */
  EXPECT_STATUS(orvane_board_out16(b, 0x3D4, 0x4838), ORVANE_OK);
  /* A word written here puts its low byte in the CRTC index and its high byte in the data: 0x0235
     stores 2 in register 35h. The unlock has to come first. */
  EXPECT_STATUS(orvane_board_out16(b, 0x3D4, 0x0235), ORVANE_OK);
  /* One call in all: neither setting the callback nor the unlock made one. */
  EXPECT(seen.calls == 1 && seen.bank == 2 && seen.window != NULL);
  EXPECT_STATUS(orvane_board_window_write(b, 100, pattern, 3), ORVANE_OK);
  EXPECT_STATUS(orvane_board_window_read(b, 100, back, 3), ORVANE_OK);
  EXPECT(memcmp(back, pattern, 3) == 0);
  EXPECT(seen.window[101] == 8); /* the same bytes through the pointer */
  /* Bank 2 holds rows 128-191 at 1024 bytes a row; only row 128 changed since the frame
   * (and the bank the pointer shows, rows 128-191). */
  EXPECT_STATUS(orvane_board_frame(b, frame, 1024, 1024u * 768u, &first, &last), ORVANE_OK);
  /* The last row is exclusive. Bank 2 starts at byte 131,072, which is row 128, and its 64 KB
     cover 64 rows. Writes through the pointer make no call, so the whole bank has to count as
     changed. */
  EXPECT(first == 128 && last == 192);
  EXPECT(frame[128 * 1024 + 100] != frame[0]);
  seen.window[5] = 1;
  EXPECT_STATUS(orvane_board_out16(b, 0x3D4, 0x0035), ORVANE_OK);
  EXPECT(seen.calls == 2 && seen.bank == 0);
  /* The byte just stored through the pointer belongs to bank 2; at the same offset, bank 0 must
     still hold 0. */
  EXPECT_STATUS(orvane_board_window_read(b, 5, &byte, 1), ORVANE_OK);
  EXPECT(byte == 0);
  free(frame);
  orvane_board_destroy(b);
}

/* Saved in the middle of a host transfer and restored into a second board: both finish the
 * transfer and show the same frame. */
static void testSaveMidCommand(void) {
  int queue;
  /* Steps through the queue constants by value, so it needs ORVANE_QUEUE_TIMED to be no greater
     than ORVANE_QUEUE_READ_COUNT. */
  for (queue = ORVANE_QUEUE_TIMED; queue <= ORVANE_QUEUE_READ_COUNT; ++queue) {
    orvane_board* a = make(queue, 1);
    orvane_board* b = make(queue, 1);
    uint16_t pixels[32];
    size_t size = 0, i;
    unsigned char* state;
    uint32_t* fa = malloc(1024u * 768u * 4u);
    uint32_t* fb = malloc(1024u * 768u * 4u);
    int32_t first, last;
    /* Both bytes of a word are equal and none is 0: the words run from 0x0303 to 0x2222, so a
       missing or shifted word shows in the frame. */
    for (i = 0; i < 32; ++i) pixels[i] = (uint16_t)(0x0101 * (i + 3));
    EXPECT_STATUS(orvane_board_set_mode(a, 0x205), ORVANE_OK);
    /* Stops inside a row: 13 words are 26 pixels, the first row of 16 and 10 pixels of the second. */
    hostRectangle(a, 40, 30, pixels, 13); /* 13 of the 32 words */
    EXPECT_STATUS(orvane_board_state_size(a, &size), ORVANE_OK);
    state = malloc(size);
    EXPECT_STATUS(orvane_board_save_state(a, state, size, NULL), ORVANE_OK);
    /* No mode is set on the second board; it comes with the state, as does the half-finished
       command. */
    EXPECT_STATUS(orvane_board_restore_state(b, state, size), ORVANE_OK);
    EXPECT_STATUS(orvane_board_outs16(a, kPixelData, pixels + 13, 19), ORVANE_OK);
    EXPECT_STATUS(orvane_board_outs16(b, kPixelData, pixels + 13, 19), ORVANE_OK);
    EXPECT_STATUS(orvane_board_frame(a, fa, 1024, 1024u * 768u, &first, &last), ORVANE_OK);
    EXPECT_STATUS(orvane_board_frame(b, fb, 1024, 1024u * 768u, &first, &last), ORVANE_OK);
    EXPECT(memcmp(fa, fb, 1024u * 768u * 4u) == 0);
    /* The bottom right pixel: x is 40 + 15 and y is 30 + 3. Without this check, two boards that
       drew nothing would also compare equal. */
    EXPECT(fa[33 * 1024 + 55] != fa[0]); /* the rectangle's last row is there */
    free(state);
    free(fa);
    free(fb);
    orvane_board_destroy(a);
    orvane_board_destroy(b);
  }
}

/* The timed queue drains by the clock; retrace comes at 60 Hz of it. */
static void testClock(void) {
  orvane_board* b = make(ORVANE_QUEUE_TIMED, 1);
  uint16_t s = 0;
  uint8_t v = 0;
  uint64_t ns = 0;
  int retraces = 0, i, was = 0;
  EXPECT_STATUS(orvane_board_set_mode(b, 0x205), ORVANE_OK);
  EXPECT_STATUS(orvane_board_in16(b, kStatus, &s), ORVANE_OK);
  EXPECT(s == 0);
  /* A full-screen fill: 786,432 pixels at 25 ns keep the engine busy for about 20 ms. */
  reg(b, 0xA6E8, 1);
  reg(b, 0xBAE8, 0x27);
  reg(b, 0x86E8, 0);
  reg(b, 0x82E8, 0);
  reg(b, 0x96E8, 1023);
  reg(b, 0xBEE8, 767);
  reg(b, 0x9AE8, 0x40B3);
  EXPECT_STATUS(orvane_board_in16(b, kStatus, &s), ORVANE_OK);
  EXPECT((s & 0x0200) != 0);
  /* Longer than the fill's 19.7 ms, so the engine has finished and the queue is empty at the next
     read. */
  EXPECT_STATUS(orvane_board_advance(b, 30000000), ORVANE_OK);
  EXPECT_STATUS(orvane_board_in16(b, kStatus, &s), ORVANE_OK);
  EXPECT(s == 0);
  EXPECT_STATUS(orvane_board_clock(b, &ns), ORVANE_OK);
  /* Not an exact match, because the polls in reg may have moved the clock as well. */
  EXPECT(ns >= 30000000);
  /* One second in steps of 20 us (a retrace lasts two lines, 63.6 us): 60 retraces. */
  for (i = 0; i < 50000; ++i) {
    EXPECT_STATUS(orvane_board_in8(b, 0x3DA, &v), ORVANE_OK);
    /* Counts only the change from clear to set, since a retrace of 63.6 us is seen by at least
       three reads 20 us apart. */
    if ((v & 8) && !was) ++retraces;
    was = (v & 8) != 0;
    orvane_board_advance(b, 20000);
  }
  EXPECT(retraces == 60);
  orvane_board_destroy(b);
}

int main(void) {
  testBadArguments();
  testViolations();
  testWindow();
  testSaveMidCommand();
  testClock();
  if (failures) fprintf(stderr, "%d expectations failed\n", failures);
  /* Returns 1 and not the count, as many systems keep only the low eight bits of an exit code and
     256 failures would look like success. */
  return failures ? 1 : 0;
}
