// Where the host's prompts, picks and on-screen selections get their answers: a script (a file or
// text of answers, one per line) or the terminal. The host's Utility and SelectionSet members ask
// the application's input source; an exhausted script answers every further request with a
// cancel.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vel/automation.h"

namespace vel::host {

struct PickAnswer {
  enum class Kind { Cancel, Handle, Point };
  Kind kind = Kind::Cancel;
  Text handle;     // Kind::Handle: the entity's handle
  Point3 point{};  // Kind::Point: the entity nearest to this point is picked (within tolerance)
};

struct SelectionAnswer {
  enum class Kind { Cancel, Window, Crossing, Handles, All };
  Kind kind = Kind::Cancel;
  Point3 corner1{}, corner2{};  // Window (entirely inside) and Crossing (inside or touching)
  std::vector<Text> handles;    // Handles
  // The user's own filter on what the selection takes, as the host's quick selection sets it:
  // DXF group codes and their values (wildcard patterns, or numbers for 62, 66 and 67), every
  // one of which an entity must match, besides any filter of the caller.
  std::vector<std::pair<Integer, Text>> filter;
};

class VEL_API InputSource {
 public:
  virtual ~InputSource();
  virtual std::optional<Point3> getPoint(const Text& prompt) = 0;  // nullopt: cancelled
  // The answer as typed; the host checks that it is in range. An answer that is not a whole
  // number fails with vel::Failure 13 "类型不匹配".
  virtual std::optional<long long> getInteger(const Text& prompt) = 0;
  virtual PickAnswer pickEntity(const Text& prompt) = 0;
  virtual SelectionAnswer selectOnScreen(const Text& prompt) = 0;
  // A line the host shows on its command line, such as why an answer was refused before the
  // request is asked again.
  virtual void showMessage(const Text& message) = 0;
};

// A script of answers. Lines (blank lines and lines starting with '#' are skipped):
//   point X,Y[,Z]            integer N                    cancel
//   pick HANDLE              pick X,Y                     select all
//   select window X1,Y1 X2,Y2    select crossing X1,Y1 X2,Y2    select handles H1 H2 ...
//   any select line may end in "where CODE=VALUE ...": only entities matching every pair are
//   taken (0=TEXT 1=轴线* 8=CONTENT; codes 0 1 2 6 7 8 410, and 62 66 67 with whole numbers)
//   typed TEXT               (an integer request answered with TEXT as typed: not a whole
//                             number, the request fails with 13 "类型不匹配")
// A request answered by a line of the wrong kind fails the request (it counts as a cancel) and
// the line is used up, so a script that is out of step shows at once. Malformed lines are
// refused when the script is read: vel::Failure 5 with the line number in the description.
// The host's messages go to standard error.
VEL_API std::shared_ptr<InputSource> makeScriptInput(const std::string& scriptText);
VEL_API std::shared_ptr<InputSource> makeScriptInputFromFile(const std::string& path);
// The whole of a stream (standard input, for `--input -` or a pipe) read as a script, named
// `name` in its messages.
VEL_API std::shared_ptr<InputSource> makeScriptInputFromStream(std::istream& in, const Text& name);

// Asks on the given streams (normally stdin/stdout), in the script's line syntax without the
// leading keyword for points and integers; an empty line or end of input cancels.
VEL_API std::shared_ptr<InputSource> makeTerminalInput(std::istream& in, std::ostream& out);

}  // namespace vel::host
