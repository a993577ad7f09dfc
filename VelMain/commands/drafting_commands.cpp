/*
 * Registers five drafting commands, each running one kernel tool on a drawing through runEdit.
 * Each define lambda binds options to a per-command Job held by shared_ptr. The returned run
 * checks and converts those options, then builds a tool lambda and an EditWords pair: one sentence
 * for the changes made, and one for when nothing changed. runEdit opens, snapshots, calls the
 * tool, compares and saves, and a tool lambda returning false stops the save. The helpers here
 * parse finite numbers and sheet orders, map alignment names to the kernel's texts, and watch the
 * message boxes a tool shows.
 */
#include "VelMain/commands/drafting_commands.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>

#include "VelMain/commands/drawing_edit.h"
#include "VelMain/commands/tidy_profile.h"
#include "VelMain/exit_status.h"
#include "VelMain/file_kind.h"
#include "VelMain/shared_options.h"
#include "vel/platform/message_box.h"
#include "vel/platform/text.h"

namespace vel::app {
namespace {

// Picks the noun by count: 1 gives "1 text", while 0 and 2 give "0 texts" and "2 texts".
std::string counted(std::size_t n, const char* one, const char* many) {
  return fmt::format("{} {}", n, n == 1 ? one : many);
}

// A finite number: "inf" and "nan", which from_chars reads, are no distance.
std::optional<double> number(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  double v = 0;
  // Only spaces are trimmed, and from_chars must then consume the whole rest: " 1.5 " gives 1.5,
  // while "1.5x", "" and "nan" give nullopt.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Turns a filesystem path into the ANSI text that the tool and the messages take.
std::string ansiPath(const std::filesystem::path& path) {
  return toAnsi(fromUtf8(path.string()));
}

// Boxes the tool shows are passed on to the terminal and kept, so that a command can tell a
// failure the tool showed instead of handing it to its caller.
class WatchedBoxes : public MessageBoxBackend {
 public:
  // Captures whatever backend is current at construction, so boxes still reach it after this one
  // is installed.
  WatchedBoxes() : previous_(messageBoxBackend()) {}
  // Records the request before passing it on, and returns the previous backend's answer, so the
  // tool gets the same button it would get without the watch.
  int show(const MessageBoxRequest& request) override {
    shown_.push_back(request);
    return previous_->show(request);
  }
  const std::vector<MessageBoxRequest>& shown() const { return shown_; }
  std::shared_ptr<MessageBoxBackend> previous() const { return previous_; }

 private:
  std::shared_ptr<MessageBoxBackend> previous_;
  std::vector<MessageBoxRequest> shown_;
};

// Installs a WatchedBoxes for its lifetime and puts the previous backend back on destruction, also
// when an exception leaves the scope. Copying is deleted so the restore happens only once.
class BoxWatch {
 public:
  BoxWatch() : boxes_(std::make_shared<WatchedBoxes>()) { setMessageBoxBackend(boxes_); }
  ~BoxWatch() { setMessageBoxBackend(boxes_->previous()); }
  BoxWatch(const BoxWatch&) = delete;
  BoxWatch& operator=(const BoxWatch&) = delete;
  const std::vector<MessageBoxRequest>& shown() const { return boxes_->shown(); }

 private:
  std::shared_ptr<WatchedBoxes> boxes_;
};

CLI::Option* addArrange(CLI::App& command, std::string& arrange) {
  return addArrangeOption(command, arrange);
}

// On failure it reports and leaves order untouched, and the callers return kExitWrongUsage. The
// "0;0;3" default of number and tidy goes through the same check.
bool checkOrder(const std::string& arrange, SheetOrder& order, std::ostream& err) {
  std::optional<SheetOrder> parsed = parseSheetOrder(arrange);
  if (!parsed) {
    fmt::print(err, "velora: --arrange wants X;Y;MODE with MODE 1 to 4, not \"{}\"\n", arrange);
    return false;
  }
  order = *parsed;
  return true;
}

}  // namespace

// Matches either the English name byte for byte, or the Chinese mode text after conversion from
// ANSI. Either way the result is the Chinese text in ANSI, so "left" and 左对齐 both give 左对齐. "Left"
// gives nullopt, because the comparison keeps case.
std::optional<std::string> alignModeText(const std::string& given) {
  static const std::pair<const char*, const char16_t*> modes[] = {
      {"left", u"左对齐"}, {"hcenter", u"水平居中"}, {"right", u"右对齐"},
      {"top", u"顶对齐"},  {"vcenter", u"垂直居中"}, {"bottom", u"底对齐"},
  };
  Text text = fromAnsi(given);
  for (const auto& [name, chinese] : modes)
    if (given == name || text == chinese) return toAnsi(chinese);
  return std::nullopt;
}

CommandRegistration alignCommand() {
  struct Job {
    EditTarget target;
    std::string mode, offset;
    bool twoPoints = false;
  };
  return {.name = "align",
          .help = "Align the picked entities on one edge or centre line through a point",
          .define = [](CLI::App& command) -> CommandRun {
            auto job = std::make_shared<Job>();
            command
                .add_option("mode", job->mode,
                            "left|hcenter|right|top|vcenter|bottom (or 左对齐 水平居中 右对齐 "
                            "顶对齐 垂直居中 底对齐)")
                ->required();
            command.add_option("--offset", job->offset,
                               "DX,DY added to the aligned edge (edge modes only)");
            command.add_flag("--two-points", job->twoPoints,
                             "Centre modes: align on the midpoint of two points");
            addEditOptions(command, job->target);
            return [job](Session& session, std::ostream& out, std::ostream& err) {
              // The mode is checked when the command runs, not by the parser, because two
              // spellings are accepted.
              std::optional<std::string> mode = alignModeText(job->mode);
              if (!mode) {
                fmt::print(err, "velora: unknown alignment mode \"{}\"\n", job->mode);
                return kExitWrongUsage;
              }
              double dx = 0, dy = 0;
              if (!job->offset.empty()) {
                // The offset splits at the first comma: "2,-1" gives dx 2 and dy -1. "2" alone has
                // no comma and is refused, and so is "2,3,4", because "3,4" is not one number.
                std::size_t comma = job->offset.find(',');
                auto x = number(job->offset.substr(0, comma));
                auto y = comma == std::string::npos ? std::nullopt
                                                    : number(job->offset.substr(comma + 1));
                if (!x || !y) {
                  fmt::print(err, "velora: --offset wants DX,DY (finite numbers), not \"{}\"\n",
                             job->offset);
                  return kExitWrongUsage;
                }
                dx = *x;
                dy = *y;
              }
              // useOffset follows whether --offset was given, not its value, so --offset 0,0 still
              // passes an offset of zero.
              VBool useOffset = toVBool(!job->offset.empty());
              // The kernel's flag is the inverse of --two-points: without the option, one point is
              // asked for.
              VBool single = toVBool(!job->twoPoints);
              // The lambda captures mode, dx, dy and the flags by reference; runEdit calls it
              // while they are still in scope.
              auto tool = [&](core::DocRef& doc, std::ostream&) {
                AlignEnt(doc, *mode, dx, dy, useOffset, single);
                return true;
              };
              EditWords words{[](const DrawingChanges& c) {
                                return "aligned " + counted(c.changed, "entity", "entities");
                              },
                              "nothing aligned: looked for the entities picked and the point to "
                              "align them on"};
              return runEdit(session, job->target, tool, words, out, err);
            };
          }};
}

CommandRegistration distributeCommand() {
  struct Job {
    EditTarget target;
    std::string axis;
  };
  return {.name = "distribute",
          .help = "Space the picked single-line texts evenly between the first and the last",
          .define = [](CLI::App& command) -> CommandRun {
            auto job = std::make_shared<Job>();
            command.add_option("axis", job->axis, "x (left to right) or y (bottom to top)")
                ->required()
                ->check(CLI::IsMember({"x", "y"}));
            addEditOptions(command, job->target);
            return [job](Session& session, std::ostream& out, std::ostream& err) {
              // Any text other than "x" would give 2, but CLI::IsMember has already limited axis
              // to x or y.
              Integer axis = job->axis == "x" ? 1 : 2;
              auto tool = [&](core::DocRef& doc, std::ostream&) {
                Average(doc, axis);
                return true;
              };
              EditWords words{[](const DrawingChanges& c) {
                                return "moved " + counted(c.changed, "text", "texts");
                              },
                              "no text moved: the single-line texts picked are evenly spaced "
                              "already"};
              return runEdit(session, job->target, tool, words, out, err);
            };
          }};
}

CommandRegistration numberCommand() {
  struct Job {
    EditTarget target;
    std::string fixed, arrange = "0;0;3";
    bool suffix = false, noSort = false;
  };
  return {.name = "number",
          .help = "Renumber the picked texts in sheet order from a start number asked",
          .define = [](CLI::App& command) -> CommandRun {
            auto job = std::make_shared<Job>();
            command.add_option("--fixed", job->fixed,
                               "Text joined to every number (default: each text's own, without "
                               "its number)");
            command.add_flag("--suffix", job->suffix,
                             "Number in front of the fixed text (default: behind it)");
            auto* arrange = addArrange(command, job->arrange);
            auto* noSort = command.add_flag("--no-sort", job->noSort,
                                            "Keep the order in which the texts were picked");
            // An arrangement matters only when the texts are sorted, so --arrange is refused
            // together with --no-sort.
            arrange->excludes(noSort);
            addEditOptions(command, job->target);
            return [job](Session& session, std::ostream& out, std::ostream& err) {
              SheetOrder order;
              if (!checkOrder(job->arrange, order, err)) return kExitWrongUsage;
              auto tool = [&](core::DocRef& doc, std::ostream&) {
                // The kernel takes inverted flags: the number goes behind the fixed text unless
                // --suffix is given, and the texts are sorted unless --no-sort is given.
                Sort(doc, job->fixed, toVBool(!job->suffix), toVBool(!job->noSort), order.mode,
                     order.xFlag, order.yFlag);
                return true;
              };
              EditWords words{[](const DrawingChanges& c) {
                                return "renumbered " + counted(c.changed, "text", "texts");
                              },
                              "no text renumbered: looked for single-line and multi-line texts "
                              "among the entities picked, and a start number"};
              return runEdit(session, job->target, tool, words, out, err);
            };
          }};
}

CommandRegistration tidyCommand() {
  struct Job {
    EditTarget target;
    std::string profile, text1, text2, text3, arrange = "0;0;3";
    bool wholeDrawing = false;
  };
  return {.name = "tidy",
          .help = "Fill and restyle the attributes of the picked title blocks from a profile",
          .define = [](CLI::App& command) -> CommandRun {
            auto job = std::make_shared<Job>();
            command
                .add_option("--profile", job->profile,
                            "Profile (INI) file; a bare file name is looked for in the working "
                            "folder, then in the settings folder")
                ->required();
            command.add_option("--text1", job->text1, "Text of the first marked tag");
            command.add_option("--text2", job->text2, "Text of the second marked tag");
            command.add_option("--text3", job->text3, "Text of the third marked tag");
            addArrange(command, job->arrange);
            command.add_flag("--whole-drawing", job->wholeDrawing,
                             "Every block reference with attributes, without a pick");
            addEditOptions(command, job->target);
            return [job](Session& session, std::ostream& out, std::ostream& err) {
              SheetOrder order;
              if (!checkOrder(job->arrange, order, err)) return kExitWrongUsage;
              // The tool reads a missing profile as empty and would change nothing: say so.
              ProfileChoice choice = findTidyProfile(job->profile);
              // An empty path means no usable file was found; choice.looked holds the places
              // searched.
              if (choice.path.empty()) {
                // One that is there but no regular file (a FIFO would hang the reading) is told
                // as what it is, not as missing.
                for (const auto& place : choice.looked)
                  if (std::string kind = notARegularFile(ansiPath(place)); !kind.empty()) {
                    fmt::print(err, "velora: profile {}: {} is {}\n", job->profile, ansiPath(place),
                               kind);
                    return kExitFailed;
                  }
                std::string looked;
                for (const auto& place : choice.looked)
                  looked += (looked.empty() ? "" : " nor ") + ansiPath(place);
                fmt::print(err, "velora: no profile {}: not found as {}\n", job->profile, looked);
                return 1;
              }
              // Converted once, so the same text goes to the tool and to both messages.
              std::string profile = ansiPath(choice.path);
              auto tool = [&](core::DocRef& doc, std::ostream&) {
                // By its full path: a bare name would send the profile reader to the settings
                // folder, whatever was found in the working folder.
                FrameTidy(doc, profile, job->text1, job->text2, job->text3, order.mode, order.xFlag,
                          order.yFlag, toVBool(job->wholeDrawing));
                return true;
              };
              // profile is copied into the report lambda, so the report does not depend on this
              // scope's string.
              EditWords words{[profile](const DrawingChanges& c) {
                                return "tidied " +
                                       counted(c.changed, "title block", "title blocks") +
                                       " (profile " + profile + ")";
                              },
                              "no attribute changed: looked for block references with "
                              "attributes among the entities picked, and texts, heights or width "
                              "factors in the profile " +
                                  profile +
                                  " that they do not have "
                                  "yet"};
              return runEdit(session, job->target, tool, words, out, err);
            };
          }};
}

CommandRegistration countCommand() {
  struct Job {
    EditTarget target;
    std::string columns = "Name;Quantity;Code", widths = "40;15;25";
    Integer rowHeight = 8;
    Single textHeight = 3.5f;
    bool rules = false;
  };
  return {.name = "count",
          .help = "Count the picked block references by block and draw a quantity table",
          .define = [](CLI::App& command) -> CommandRun {
            auto job = std::make_shared<Job>();
            command
                .add_option("--columns", job->columns,
                            "Column keys separated by ';': Name, Quantity, Code (others stay "
                            "empty)")
                ->capture_default_str();
            command.add_option("--widths", job->widths, "Column widths separated by ';'")
                ->capture_default_str();
            command.add_option("--row-height", job->rowHeight, "Row height at scale 1")
                ->capture_default_str();
            command.add_option("--text-height", job->textHeight, "Text height at scale 1")
                ->capture_default_str();
            command.add_flag("--rules", job->rules, "Draw a horizontal rule under every row");
            addEditOptions(command, job->target);
            return [job](Session& session, std::ostream& out, std::ostream& err) {
              // Sizes the table is drawn with: a row or a text of no height, or of a height that
              // is not a number, would save a table no one can read, or a drawing no reader takes.
              if (job->rowHeight <= 0) {
                fmt::print(err, "velora: --row-height wants a whole number above 0, not {}\n",
                           job->rowHeight);
                return kExitWrongUsage;
              }
              // isfinite is checked first, so NaN, which fails every comparison, is refused as
              // well.
              if (!std::isfinite(job->textHeight) || job->textHeight <= 0) {
                fmt::print(err, "velora: --text-height wants a number above 0, not {}\n",
                           job->textHeight);
                return kExitWrongUsage;
              }
              auto tool = [&](core::DocRef& doc, std::ostream&) {
                // The watch lives only while the tool runs, so boxes shown during the snapshots or
                // the save are not counted.
                BoxWatch boxes;
                AnsiText rule = job->rules ? "ture" : "";
                // Local copies are passed, so whatever the export does with its reference
                // arguments leaves the job's values as they were parsed.
                Integer rowHeight = job->rowHeight;
                Single textHeight = job->textHeight;
                GetBlockQuantity(doc, job->columns, job->widths, rowHeight, textHeight, rule);
                // The tool shows a failure while drawing and keeps a part of the table: that
                // part is not saved.
                for (const MessageBoxRequest& box : boxes.shown())
                  if ((box.style & mb::kCritical) == 0) return false;
                return true;
              };
              // Counts added entities rather than changed ones, because the table is drawn as new
              // entities.
              EditWords words{[](const DrawingChanges& c) {
                                return "added " + counted(c.added, "entity", "entities") +
                                       " (quantity table)";
                              },
                              "no quantity table drawn: looked for block references among the "
                              "entities picked, a base point and a scale above 0"};
              return runEdit(session, job->target, tool, words, out, err);
            };
          }};
}

}  // namespace vel::app
