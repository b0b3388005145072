#include <algorithm>
#include <iterator>

#include "tools/orvane/render/command_table.h"
#include "tools/orvane/render/printable.h"
#include "tools/orvane/render/program.h"
#include "tools/orvane/render/script_error.h"

namespace orvane::tools::render {

namespace {

constexpr std::string_view kIfUsage = "if depth N | if screen W H | if build NAME | if result N";
constexpr std::string_view kBuilds[] = {"drv1024", "drv1024l", "drv800", "drv640", "drv32k"};

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// The words of a line, up to a '#' that starts a comment. A word that starts with '"' runs to the
// next '"' that no backslash escapes (blanks and '#' inside it belong to it), quotes included; an
// unterminated one runs to the end of the line, for its command to refuse.
void splitWords(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    // Blanks (a CR among them) at the end of a line end it; they make no word.
    if (i == line.size()) break;
    // `#` and a digit is a font's index (`font sans sserife.fon #2`), not a comment.
    if (i < line.size() && line[i] == '#' &&
        !(i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9'))
      break;
    const size_t start = i;
    if (i < line.size() && line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i)
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
      if (i < line.size()) ++i;
    } else {
      ++i;
      while (i < line.size() && !isBlank(line[i]) && line[i] != '#') ++i;
    }
    words.push_back(line.substr(start, i - start));
  }
}

// An open `if`: whether the lines of its current branch are parsed, and for a test of the
// result, the steps whose targets its `else` and `end` fill in.
struct Block {
  int line = 0;
  bool runtime = false;     // `if result`: decided while running
  bool outerActive = true;  // the lines around the block are parsed
  bool condition = true;    // a device condition's value
  bool active = true;       // the lines of the current branch are parsed
  bool inElse = false;
  size_t ifStep = 0, elseStep = 0;
};

class Parser {
 public:
  Parser(std::string_view text, const std::string& file, const ScriptDevice& device,
         const std::string& folder)
      : text_(text), context_(device) {
    context_.setFolder(folder);
    program_.file = file;
    program_.device = device;
  }

  Program parse() {
    size_t at = 0;
    while (at <= text_.size()) {
      const size_t newline = text_.find('\n', at);
      const std::string_view line = text_.substr(
          at, newline == std::string_view::npos ? std::string_view::npos : newline - at);
      ++line_;
      splitWords(line, words_);
      if (!words_.empty()) {
        try {
          parseLine();
        } catch (const ScriptError& e) {
          fail(line_, e.what());
        }
        for (std::string& w : context_.takeWarnings())
          program_.warnings.push_back(program_.file + ":" + std::to_string(line_) + ": " + w);
      }
      if (newline == std::string_view::npos) break;
      at = newline + 1;
    }
    if (!blocks_.empty())
      fail(blocks_.back().line, "if: expected 'end' for this 'if' before the end of the script");
    program_.bitmapSlots = context_.bitmapSlots();
    program_.brushSlots = context_.brushSlots();
    program_.penSlots = context_.penSlots();
    program_.dibSlots = context_.dibSlots();
    program_.fontSlots = context_.fontSlots();
    return std::move(program_);
  }

 private:
  [[noreturn]] void fail(int line, const std::string& what) const {
    throw ScriptSyntaxError(printable(program_.file + ":" + std::to_string(line) + ": " + what));
  }

  bool active() const { return blocks_.empty() || blocks_.back().active; }

  size_t addStep(Program::Step::Kind kind, bool testsResult, Action action = {}, uint32_t value = 0,
                 bool replayed = false) {
    Program::Step s;
    s.line = line_;
    s.kind = kind;
    s.testsResult = testsResult;
    s.replayed = replayed;
    s.action = std::move(action);
    s.value = value;
    program_.steps.push_back(std::move(s));
    return program_.steps.size() - 1;
  }

  void parseLine() {
    const std::string_view command = words_[0];
    const std::span<const std::string_view> rest(words_.data() + 1, words_.size() - 1);
    if (command == "if") return parseIf(Arguments(command, kIfUsage, rest));
    if (command == "else") return parseElse(Arguments(command, "else", rest));
    if (command == "end") return parseEnd(Arguments(command, "end", rest));
    const CommandDef* def = commandTable().find(command);
    if (!def) throw ScriptError("expected a command, not '" + std::string(command) + "'");
    // Branches for another device are not this device's to check beyond their commands.
    if (!active()) return;
    Arguments args(command, def->usage, rest);
    Action action = def->parse(args, context_);
    args.end();
    addStep(Program::Step::Kind::Act, def->testsResult, std::move(action), 0, def->replayed);
  }

  void parseIf(Arguments args) {
    Block b;
    b.line = line_;
    b.outerActive = active();
    if (!b.outerActive) {
      // Inside a branch that is not parsed, only the nesting counts.
      b.active = false;
      blocks_.push_back(b);
      return;
    }
    const ScriptDevice& d = context_.device();
    const std::string_view what = args.word("a condition (depth, screen, build or result)");
    if (what == "depth") {
      b.condition = args.integer("N, bits per pixel", 1, 32) == d.depth;
    } else if (what == "screen") {
      const auto w = args.integer("W, pixels", 1, 0x7FFF);
      const auto h = args.integer("H, pixels", 1, 0x7FFF);
      b.condition = w == d.width && h == d.height;
    } else if (what == "build") {
      const std::string_view name = args.word("NAME, a build");
      if (std::find(std::begin(kBuilds), std::end(kBuilds), name) == std::end(kBuilds))
        args.expected("NAME, a build (drv1024, drv1024l, drv800, drv640 or drv32k)");
      b.condition = name == d.build;
    } else if (what == "result") {
      const auto n = static_cast<uint32_t>(args.integer("N, a result", 0, 0xFFFFFFFF));
      args.end();
      b.runtime = true;
      b.ifStep = addStep(Program::Step::Kind::UnlessJump, true, {}, n);
      blocks_.push_back(b);
      return;
    } else {
      args.expected("a condition (depth N, screen W H, build NAME or result N)");
    }
    args.end();
    b.active = b.condition;
    blocks_.push_back(b);
  }

  void parseElse(Arguments args) {
    args.end();
    if (blocks_.empty()) throw ScriptError("else: expected an 'if' before it");
    Block& b = blocks_.back();
    if (b.inElse) throw ScriptError("else: expected 'end'; this 'if' has had its 'else'");
    b.inElse = true;
    if (!b.outerActive) return;
    if (b.runtime) {
      b.elseStep = addStep(Program::Step::Kind::Jump, false);
      program_.steps[b.ifStep].target = program_.steps.size();
    } else {
      b.active = !b.condition;
    }
  }

  void parseEnd(Arguments args) {
    args.end();
    if (blocks_.empty()) throw ScriptError("end: expected an 'if' before it");
    const Block b = blocks_.back();
    blocks_.pop_back();
    if (b.outerActive && b.runtime)
      program_.steps[b.inElse ? b.elseStep : b.ifStep].target = program_.steps.size();
  }

  std::string_view text_;
  ParseContext context_;
  Program program_;
  std::vector<Block> blocks_;
  std::vector<std::string_view> words_;
  int line_ = 0;
};

}  // namespace

Program parseScript(std::string_view text, const std::string& file, const ScriptDevice& device,
                    const std::string& folder) {
  return Parser(text, file, device, folder).parse();
}

}  // namespace orvane::tools::render
