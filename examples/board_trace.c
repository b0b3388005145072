/* The board alone as an emulator's device, driven through its C interface by what a guest's
 * display driver really sent it: the port trace of a render (orvane render --trace ports, the
 * format in tools/orvane/trace/port_trace.h). Port writes are written, reads are read and
 * must give the recorded values, runs of the pixel-transfer port go as one string transfer
 * (REP OUTSW / REP INSW), and the video BIOS's mode sets go through INT 10h. The frame,
 * converted row range by row range as a host presents it, must then be the picture the render
 * wrote.
 *
 * The trace comes from the read-count board (render --strict), whose queue drains and whose
 * retrace comes as the status and input status are read: every read of the trace is what any
 * board given the same accesses answers. The timed board that render runs otherwise keeps no
 * host's time: it ends each polling loop at once, at the time of the next change, so its trace
 * holds reads that a host could reproduce only by knowing those times. A timed trace is
 * refused.
 *
 *   board_trace TRACE PICTURE.png
 *
 * Exit status 0 when every read gave its recorded value, the board saw no protocol violation
 * and the frame equals the picture pixel for pixel; 1 when not; 2 when a file cannot be read
 * or the trace is not one.
 *
 * C11 and the C library, libpng for the picture, the board through orvane/board.h alone. */
#include <png.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <orvane/board.h>

enum {
  kPixelData = 0xE2E8,        /* the engine's pixel-transfer port */
  kPresentEvery = 4096,       /* accesses between host frames */
  kMaxWords = 12
};

static const char* tracePath;
static long lineNumber;

static void fail(int status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  fprintf(stderr, "board_trace: %s:%ld: ", tracePath, lineNumber);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
  exit(status);
}

/* The next line of the file without its line end, in a buffer that grows; NULL at the end. */
static char* readLine(FILE* in) {
  static char* line = NULL;
  static size_t capacity = 0;
  size_t length = 0;
  for (;;) {
    if (capacity - length < 2) {
      const size_t grown = capacity ? capacity * 2 : 256;
      char* bigger = realloc(line, grown);
      if (!bigger) fail(2, "out of memory");
      line = bigger;
      capacity = grown;
    }
    if (!fgets(line + length, (int)(capacity - length), in)) break;
    length += strlen(line + length);
    if (length > 0 && line[length - 1] == '\n') break;
  }
  if (length == 0 && feof(in)) return NULL;
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = 0;
  ++lineNumber;
  return line;
}

/* Splits a line at blanks, in place; the number of words (at most kMaxWords are kept). */
static int splitWords(char* line, char* words[kMaxWords]) {
  int n = 0;
  for (char* p = strtok(line, " \t"); p; p = strtok(NULL, " \t"))
    if (n < kMaxWords) words[n++] = p;
    else return kMaxWords + 1;
  return n;
}

static unsigned long number(const char* word, int base, unsigned long max, const char* what) {
  char* end;
  const unsigned long v = strtoul(word, &end, base);
  if (*word == 0 || *end != 0 || *word == '-' || *word == '+' || v > max)
    fail(2, "expected %s, not '%s'", what, word);
  return v;
}

/* The board, and what happened on it. */
typedef struct Player {
  orvane_board* board;
  uint64_t accesses;        /* the last access number played */
  uint64_t stringUnits;     /* accesses that went inside string transfers */
  uint64_t reads, modeSets, violations;
  /* A run of accesses to the pixel-transfer port, in one direction and width, not yet sent. */
  struct {
    int write, bits;
    size_t count, capacity;
    uint16_t* values;
    long firstLine;
  } run;
  /* The host's texture. */
  uint32_t* pixels;
  int32_t width, height;
  uint64_t rowsConverted;
} Player;

static void onViolation(void* user, const orvane_violation* v) {
  Player* player = user;
  ++player->violations;
  fprintf(stderr, "board_trace: %s: access %llu, port %04X, value %04X: %s\n", tracePath,
          (unsigned long long)v->access, (unsigned)v->port, (unsigned)v->value, v->reason);
}

static void check(orvane_status status, const char* what) {
  if (status != ORVANE_OK) fail(1, "%s: %s", what, orvane_status_text(status));
}

/* The emulator's side: the guest's port accesses, its INT 10h mode sets and the host's
 * frames, passed on to the board. */

/* A port access of the guest; a read must give what the trace recorded. */
static void portAccess(Player* p, uint16_t port, int write, int bits, uint16_t value) {
  orvane_status s;
  if (write) {
    s = bits == 8 ? orvane_board_out8(p->board, port, (uint8_t)value)
                  : orvane_board_out16(p->board, port, value);
  } else {
    uint16_t got = 0;
    if (bits == 8) {
      uint8_t byte = 0;
      s = orvane_board_in8(p->board, port, &byte);
      got = byte;
    } else {
      s = orvane_board_in16(p->board, port, &got);
    }
    if (s == ORVANE_OK && got != value)
      fail(1, "port %04X read %0*X, the trace says %0*X", (unsigned)port, bits / 4,
           (unsigned)got, bits / 4, (unsigned)value);
    ++p->reads;
  }
  if (s != ORVANE_OK) fail(1, "port %04X: %s", (unsigned)port, orvane_status_text(s));
}

/* REP OUTSW or REP INSW at the pixel-transfer port: the run in one string transfer, each unit
 * read checked against the trace. */
static void flushRun(Player* p) {
  const size_t n = p->run.count;
  if (n == 0) return;
  p->run.count = 0;
  uint16_t* words = p->run.values;
  uint8_t* bytes = NULL; /* the 8-bit forms' units */
  if (p->run.bits == 8) {
    bytes = malloc(n);
    if (!bytes) fail(2, "out of memory");
    for (size_t i = 0; i < n; ++i) bytes[i] = (uint8_t)words[i];
  }
  orvane_status s;
  if (p->run.write) {
    s = bytes ? orvane_board_outs8(p->board, kPixelData, bytes, n)
              : orvane_board_outs16(p->board, kPixelData, words, n);
  } else {
    uint16_t* got = malloc(n * sizeof *got);
    if (!got) fail(2, "out of memory");
    if (bytes) {
      s = orvane_board_ins8(p->board, kPixelData, bytes, n);
      for (size_t i = 0; i < n; ++i) got[i] = bytes[i];
    } else {
      s = orvane_board_ins16(p->board, kPixelData, got, n);
    }
    for (size_t i = 0; s == ORVANE_OK && i < n; ++i)
      if (got[i] != words[i]) {
        lineNumber = p->run.firstLine + (long)i;
        fail(1, "port E2E8 read %0*X, the trace says %0*X", p->run.bits / 4, (unsigned)got[i],
             p->run.bits / 4, (unsigned)words[i]);
      }
    p->reads += n;
    free(got);
  }
  free(bytes);
  if (s != ORVANE_OK) {
    lineNumber = p->run.firstLine;
    fail(1, "a string transfer of %zu units at port E2E8: %s", n, orvane_status_text(s));
  }
  if (n > 1) p->stringUnits += n;
}

/* The guest's INT 10h setting one of the board's modes (bit 15: keep video memory). */
static void biosModeSet(Player* p, uint16_t mode, int refused) {
  const int text = (mode & 0x7FFF) == 3;
  /* AH = 00h, where AL bit 7 keeps video memory; or VESA's 4F02h, where BX bit 15 does. */
  uint16_t ax = text ? ((mode & 0x8000) ? 0x0083 : 0x0003) : 0x4F02;
  const uint16_t bx = text ? 0 : mode;
  const orvane_status s = orvane_board_int10(p->board, &ax, bx);
  if (text) {
    if ((s == ORVANE_OK) == refused) fail(1, "INT 10h mode 3: %s", orvane_status_text(s));
  } else if (s != ORVANE_OK || ax != (refused ? 0x014F : 0x004F)) {
    fail(1, "INT 10h AX=4F02h BX=%04Xh: %s, AX=%04Xh", (unsigned)mode, orvane_status_text(s),
         (unsigned)ax);
  }
  ++p->modeSets;
}

/* A host frame: the rows changed since the last one, converted into the texture. */
static void present(Player* p) {
  int32_t width, height, first, last;
  check(orvane_board_frame_size(p->board, &width, &height), "the frame's size");
  if (width != p->width || height != p->height) {
    /* A new size comes with every row changed: the call below fills the new texture. */
    free(p->pixels);
    p->pixels = malloc((size_t)width * (size_t)height * sizeof *p->pixels);
    if (!p->pixels && width > 0 && height > 0) fail(2, "out of memory");
    p->width = width;
    p->height = height;
  }
  if (!p->pixels) return;
  check(orvane_board_frame(p->board, p->pixels, (size_t)width, (size_t)width * (size_t)height,
                           &first, &last),
        "the frame");
  p->rowsConverted += (uint64_t)(last - first);
}

/* The trace's side: its lines read into those calls. */

static void addToRun(Player* p, int write, int bits, uint16_t value) {
  if (p->run.count > 0 && (p->run.write != write || p->run.bits != bits)) flushRun(p);
  if (p->run.count == p->run.capacity) {
    const size_t grown = p->run.capacity ? p->run.capacity * 2 : 1024;
    uint16_t* bigger = realloc(p->run.values, grown * sizeof *bigger);
    if (!bigger) fail(2, "out of memory");
    p->run.values = bigger;
    p->run.capacity = grown;
  }
  if (p->run.count == 0) {
    p->run.write = write;
    p->run.bits = bits;
    p->run.firstLine = lineNumber;
  }
  p->run.values[p->run.count++] = value;
}

/* N PORT in|out 8|16 VALUE ENTRY; the pixel-transfer port's accesses gather into runs. */
static void accessLine(Player* p, char* words[], int n) {
  if (n != 6) fail(2, "expected 'N PORT in|out 8|16 VALUE ENTRY'");
  const uint64_t sequence = number(words[0], 10, 0xFFFFFFFFul, "an access number");
  if (sequence != p->accesses + 1)
    fail(2, "access %llu where access %llu comes next: the trace is not complete",
         (unsigned long long)sequence, (unsigned long long)(p->accesses + 1));
  p->accesses = sequence;
  const uint16_t port = (uint16_t)number(words[1], 16, 0xFFFF, "a port");
  const int write = strcmp(words[2], "out") == 0;
  if (!write && strcmp(words[2], "in") != 0) fail(2, "expected in or out, not '%s'", words[2]);
  const int bits = (int)number(words[3], 10, 16, "a width of 8 or 16");
  if (bits != 8 && bits != 16) fail(2, "expected a width of 8 or 16, not '%s'", words[3]);
  const uint16_t value = (uint16_t)number(words[4], 16, bits == 8 ? 0xFF : 0xFFFF, "a value");
  if (port == kPixelData) {
    addToRun(p, write, bits, value);
    return;
  }
  flushRun(p);
  portAccess(p, port, write, bits, value);
}

/* mode M [refused] ENTRY */
static void modeLine(Player* p, char* words[], int n) {
  if (n < 3 || n > 4 || (n == 4 && strcmp(words[2], "refused") != 0))
    fail(2, "expected 'mode M [refused] ENTRY'");
  flushRun(p);
  biosModeSet(p, (uint16_t)number(words[1], 16, 0xFFFF, "a mode number"), n == 4);
}

/* The board line: board memory 1m|512k firmware 16|256 crtc 3D4|3B4 rows N strict|lenient
 * [timed]; a board of those settings on the read-count queue (the clock is not its time). */
static orvane_board_config boardConfig(char* words[], int n) {
  if ((n != 10 && n != 11) || strcmp(words[0], "board") != 0 || strcmp(words[1], "memory") != 0 ||
      strcmp(words[3], "firmware") != 0 || strcmp(words[5], "crtc") != 0 ||
      strcmp(words[7], "rows") != 0 || (n == 11 && strcmp(words[10], "timed") != 0) ||
      (strcmp(words[9], "strict") != 0 && strcmp(words[9], "lenient") != 0))
    fail(2, "expected 'board memory 1m|512k firmware 16|256 crtc 3D4|3B4 rows N "
            "strict|lenient [timed]'");
  orvane_board_config c;
  orvane_board_default_config(&c);
  if (strcmp(words[2], "1m") != 0 && strcmp(words[2], "512k") != 0)
    fail(2, "expected memory 1m or 512k, not '%s'", words[2]);
  c.video_memory_kb = strcmp(words[2], "1m") == 0 ? 1024 : 512;
  if (strcmp(words[4], "256") != 0 && strcmp(words[4], "16") != 0)
    fail(2, "expected firmware 16 or 256, not '%s'", words[4]);
  c.want_256_colors = strcmp(words[4], "256") == 0;
  if (strcmp(words[6], "3D4") != 0 && strcmp(words[6], "3B4") != 0)
    fail(2, "expected crtc 3D4 or 3B4, not '%s'", words[6]);
  c.mono_addressing = strcmp(words[6], "3B4") == 0;
  const unsigned long rows = number(words[8], 10, 50, "rows 25, 43 or 50");
  if (rows != 25 && rows != 43 && rows != 50) fail(2, "expected rows 25, 43 or 50");
  if (n == 11)
    fail(2, "a trace of the timed board, whose polling loops end at once: record it with "
            "orvane render --strict");
  c.strict = strcmp(words[9], "strict") == 0;
  c.queue = ORVANE_QUEUE_READ_COUNT;
  return c;
}

/* The picture as XRGB8888 words, through libpng; NULL with a message when it cannot be read. */
static uint32_t* readPicture(const char* path, int32_t* width, int32_t* height) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    fprintf(stderr, "board_trace: %s: %s\n", path, image.message);
    return NULL;
  }
  image.format = PNG_FORMAT_RGB;
  uint8_t* rgb = malloc(PNG_IMAGE_SIZE(image));
  uint32_t* words = malloc((size_t)image.width * image.height * sizeof *words);
  if (!rgb || !words || !png_image_finish_read(&image, NULL, rgb, 0, NULL)) {
    fprintf(stderr, "board_trace: %s: %s\n", path, rgb && words ? image.message : "out of memory");
    png_image_free(&image);
    free(rgb);
    free(words);
    return NULL;
  }
  for (size_t i = 0; i < (size_t)image.width * image.height; ++i)
    words[i] = (uint32_t)rgb[3 * i] << 16 | (uint32_t)rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  free(rgb);
  *width = (int32_t)image.width;
  *height = (int32_t)image.height;
  return words;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: board_trace TRACE PICTURE.png\n");
    return 2;
  }
  if (orvane_board_version() != ORVANE_BOARD_VERSION) {
    fprintf(stderr, "board_trace: the board library is version %08X, the header %08X\n",
            (unsigned)orvane_board_version(), (unsigned)ORVANE_BOARD_VERSION);
    return 2;
  }
  tracePath = argv[1];
  FILE* in = fopen(tracePath, "r");
  if (!in) {
    perror(tracePath);
    return 2;
  }

  char* line;
  char* words[kMaxWords];
  int n;
  while ((line = readLine(in)) && (line[0] == '#' || line[0] == 0)) {}
  if (!line || strcmp(line, "orvane port trace 1") != 0)
    fail(2, "expected 'orvane port trace 1' first");
  while ((line = readLine(in)) && (line[0] == '#' || line[0] == 0)) {}
  if (!line) fail(2, "expected the board line");
  n = splitWords(line, words);
  Player p;
  memset(&p, 0, sizeof p);
  const orvane_board_config config = boardConfig(words, n);
  check(orvane_board_create(&config, &p.board), "a board of the trace's settings");
  check(orvane_board_set_violation_callback(p.board, onViolation, &p), "the violation callback");

  while ((line = readLine(in))) {
    if (line[0] == '#' || line[0] == 0) continue;
    n = splitWords(line, words);
    if (n == 0) continue;
    if (strcmp(words[0], "mode") == 0) {
      modeLine(&p, words, n);
    } else if (strcmp(words[0], "console") == 0 || strcmp(words[0], "text") == 0) {
      /* What DOS and the BIOS put on the text screen: in an emulator the guest's own BIOS
       * writes it, and the C interface has no text screen to give it to. The drawing's frame
       * is a graphics mode's, which these lines do not reach. */
      flushRun(&p);
    } else {
      accessLine(&p, words, n);
      if (p.accesses % kPresentEvery == 0) {
        flushRun(&p);
        present(&p);
      }
    }
  }
  flushRun(&p);
  fclose(in);
  present(&p);

  uint64_t counted = 0;
  check(orvane_board_access_count(p.board, &counted), "the access count");
  int status = 0;
  if (counted != p.accesses) {
    fprintf(stderr, "board_trace: the board counted %llu accesses, the trace has %llu\n",
            (unsigned long long)counted, (unsigned long long)p.accesses);
    status = 1;
  }
  if (p.violations > 0) status = 1;

  int32_t width = 0, height = 0;
  uint32_t* picture = readPicture(argv[2], &width, &height);
  if (!picture) return 2;
  if (width != p.width || height != p.height) {
    fprintf(stderr, "board_trace: the frame is %dx%d, %s %dx%d\n", p.width, p.height, argv[2],
            width, height);
    return 1;
  }
  uint64_t differing = 0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = (size_t)y * (size_t)width + (size_t)x;
      if (p.pixels[i] != picture[i] && differing++ == 0)
        fprintf(stderr, "board_trace: pixel (%d, %d) is %06X, %s has %06X\n", x, y,
                (unsigned)p.pixels[i], argv[2], (unsigned)picture[i]);
    }
  printf("%s: %llu accesses (%llu in string transfers), %llu reads as recorded, %llu mode "
         "sets, %llu violations; %dx%d frame, %llu rows converted: %llu pixels differ from %s\n",
         tracePath, (unsigned long long)p.accesses, (unsigned long long)p.stringUnits,
         (unsigned long long)p.reads, (unsigned long long)p.modeSets,
         (unsigned long long)p.violations, width, height, (unsigned long long)p.rowsConverted,
         (unsigned long long)differing, argv[2]);
  if (differing > 0) status = 1;

  free(picture);
  free(p.pixels);
  free(p.run.values);
  orvane_board_destroy(p.board);
  return status;
}
