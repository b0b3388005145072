/*
 * Gathers a row for each driver call and turns the rows into an HTML page with pictures beside it.
 * entering() starts a row and left() completes it with the result, the time and the part of the
 * screen that differs from shown_, the last frame kept. The pictures of a change are written at
 * once, so prepare() must have made the `calls` directory before the first call. write() comes at
 * the end and adds the final picture, the palette and the page itself. Rows stand in order of
 * entry, so a nested call follows its caller.
 */
#include "tools/orvane/trace/report_page.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "gdi/screenshot.h"
#include "tools/orvane/frame_compare.h"
#include "tools/orvane/palette_table.h"
#include "tools/orvane/trace/entry_arguments.h"

namespace orvane::tools::trace {

namespace {

// Small crops are enlarged to about this size, in whole multiples; none is shrunk, so that
// every screen pixel stays visible.
constexpr int kCropShown = 48;

// Works character by character, so the ampersands it adds are not escaped again. Quotes are
// replaced too, which lets the result stand in an attribute.
std::string html(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Width and height attributes that show a crop large enough to see, in whole multiples.
std::string sizeAttributes(int w, int h) {
  const int larger = std::max(w, h);
  // A 10 by 6 crop gets 48 / 10 = 4 and shows as 40 by 24. For 100 by 20 the division gives 0, and
  // max() keeps it at its own size. The test for 0 avoids dividing by zero on an empty crop.
  const int scale = larger > 0 ? std::max(1, kCropShown / larger) : 1;
  return "width=\"" + std::to_string(w * scale) + "\" height=\"" + std::to_string(h * scale) + "\"";
}

// The path is relative to the report directory and serves both to write the file and as the `src`
// in the page, so the two cannot drift apart.
std::string callPicture(uint64_t number, const char* when) {
  return "calls/" + std::to_string(number) + "-" + when + ".png";
}

}  // namespace

void ReportPage::prepare(const std::string& dir) {
  std::error_code error;
  // A directory that is already there is not an error, so a report can be written over an older
  // one.
  std::filesystem::create_directories(std::filesystem::path(dir) / "calls", error);
  if (error) throw std::runtime_error("--report: cannot make '" + dir + "': " + error.message());
}

// The screen at this moment is what the first call is compared with.
ReportPage::ReportPage(gdi::Session& session, std::string dir, const ScriptPosition& position)
    : session_(session), dir_(std::move(dir)), position_(position), shown_(session.frame()) {}

void ReportPage::entering(const gdi::EntryCall& call) {
  Row r;
  r.number = ++calls_;
  r.position = position_;
  r.entry = call.name;
  r.ordinal = call.ordinal;
  r.interrupt = call.interrupt;
  r.args = describeArguments(session_, call);
  // An index and not a pointer, because a nested call adds to rows_ and may move the rows in
  // memory. The innermost open call is the last one.
  open_.push_back(rows_.size());
  rows_.push_back(std::move(r));
}

void ReportPage::left(const gdi::EntryCall&, uint32_t result, std::chrono::nanoseconds took,
                      bool faulted) {
  // Relies on a matching entering(): there must be an open row to take.
  Row& r = rows_[open_.back()];
  open_.pop_back();
  r.result = faulted ? "fault" : std::to_string(result);
  r.microseconds = static_cast<double>(took.count()) / 1000.0;
  board::Frame now = session_.frame();
  // The comparison is with the last frame kept and not with the one at entry. A nested call that
  // draws therefore takes its change for itself, and its caller shows only what came after. A
  // change made between calls appears in the next call that returns.
  const FrameDifference d = differenceOf(shown_, now);
  if (!d.equal()) {
    r.changed = true;
    r.left = d.left;
    r.top = d.top;
    r.right = d.right;
    r.bottom = d.bottom;
    // When the frame has changed size there is no common rectangle to cut out, so both pictures
    // are whole frames.
    const board::Frame before = d.sameSize ? crop(shown_, d.left, d.top, d.right, d.bottom) : shown_;
    const board::Frame after = d.sameSize ? crop(now, d.left, d.top, d.right, d.bottom) : now;
    r.beforeWidth = before.width;
    r.beforeHeight = before.height;
    r.afterWidth = after.width;
    r.afterHeight = after.height;
    const std::filesystem::path dir(dir_);
    gdi::writePng(before, (dir / callPicture(r.number, "before")).string());
    gdi::writePng(after, (dir / callPicture(r.number, "after")).string());
    // Moved only now, as `after` had to be cut from `now` first. If nothing changed, the old frame
    // is equal and stays.
    shown_ = std::move(now);
  }
}

void ReportPage::write(const std::string& heading) {
  const std::filesystem::path dir(dir_);
  const board::Frame picture = session_.frame();
  gdi::writePng(picture, (dir / "picture.png").string());
  const std::vector<PaletteRow> palette = paletteRows(session_);
  // The page below tests the same vector before it refers to palette.png, so it does not point to
  // a picture that was not written.
  if (!palette.empty()) gdi::writePng(paletteSwatch(palette), (dir / "palette.png").string());

  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<title>" + html(heading) + "</title>\n";
  page +=
      "<style>\n"
      "body { font: 14px/1.4 sans-serif; margin: 16px; background: #fafafa; color: #111; }\n"
      "h1 { font-size: 18px; }\n"
      "img { image-rendering: pixelated; border: 1px solid #888; background: #fff; }\n"
      "table { border-collapse: collapse; }\n"
      "th, td { border: 1px solid #ccc; padding: 2px 6px; vertical-align: top; text-align: left; }\n"
      "td.args { font: 12px monospace; min-width: 360px; max-width: 560px; word-break: break-all; }\n"
      "td.num { text-align: right; }\n"
      "</style>\n</head>\n<body>\n";
  page += "<h1>" + html(heading) + "</h1>\n";
  page += "<figure id=\"picture\"><img src=\"picture.png\" alt=\"the final picture\" width=\"" +
          std::to_string(picture.width) + "\" height=\"" + std::to_string(picture.height) +
          "\"><figcaption>What the monitor shows at the end</figcaption></figure>\n";
  if (palette.empty()) {
    page += "<p id=\"palette\">No palette: the screen's pixels are 5-5-5 colours of their own.</p>\n";
  } else {
    const board::Frame swatch = paletteSwatch(palette);
    page += "<figure id=\"palette\"><img src=\"palette.png\" alt=\"the palette\" width=\"" +
            std::to_string(swatch.width) + "\" height=\"" + std::to_string(swatch.height) +
            "\"><figcaption>The DAC's colours, index 0 top left, 16 a row; reserved entries "
            "framed in white; a band at the foot where GDI's colour differs</figcaption></figure>\n";
  }
  page += "<table id=\"calls\">\n<tr><th>call</th><th>line</th><th>entry</th><th>arguments</th>"
          "<th>result</th><th>&micro;s</th><th>changed</th><th>before</th><th>after</th></tr>\n";
  for (const Row& r : rows_) {
    char time[32];
    std::snprintf(time, sizeof time, "%.1f", r.microseconds);
    // A line number of 0 leaves the cell blank.
    std::string line = r.position.line > 0 ? std::to_string(r.position.line) : "";
    if (r.position.repaint) line += " (repaint)";
    page += "<tr id=\"call-" + std::to_string(r.number) + "\"><td class=\"num\">" +
            std::to_string(r.number) + "</td><td class=\"num\">" + line + "</td><td>" +
            html(r.entry) + (r.interrupt ? " (interrupt)" : "") + "</td><td class=\"args\">" +
            html(r.args) + "</td><td class=\"num\">" + html(r.result) + "</td><td class=\"num\">" +
            time + "</td>";
    // A changed row has three cells here, for the rectangle and the two pictures; the other branch
    // spans the same three columns. A new column needs both branches and the heading changed.
    if (r.changed) {
      page += "<td>(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" +
              std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")</td>";
      page += "<td><img class=\"before\" src=\"" + callPicture(r.number, "before") +
              "\" alt=\"before\" " + sizeAttributes(r.beforeWidth, r.beforeHeight) + "></td>";
      page += "<td><img class=\"after\" src=\"" + callPicture(r.number, "after") +
              "\" alt=\"after\" " + sizeAttributes(r.afterWidth, r.afterHeight) + "></td>";
    } else {
      page += "<td colspan=\"3\">nothing on the screen</td>";
    }
    page += "</tr>\n";
  }
  page += "</table>\n</body>\n</html>\n";
  std::ofstream out(dir / "index.html", std::ios::binary | std::ios::trunc);
  out << page;
  out.close();
  // Tested after close(), so that a failure to write out the last buffered part is reported too.
  if (!out) throw std::runtime_error("--report: cannot write '" + (dir / "index.html").string() + "'");
}

}  // namespace orvane::tools::trace
