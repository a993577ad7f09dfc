// Another program on an X display answering a save dialog the way the PDF helper does: it finds
// the visible top-level window with the title, writes a name into each child whose class holds
// "COMBOBOX" (twice, as the helper sends it), and presses a button by its text with a left button
// down and up at the client point (1, 1). It runs in a child process of its own, with its own
// connection through the desktop's X11 backend, so the dialog is answered across processes as on
// a real desktop.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "vel/automation.h"

namespace vel::testing {

struct DialogScript {
  Text title;
  std::optional<Text> name{};  // written into the name field; nothing leaves it alone
  Text button{};               // pressed; empty presses nothing
  // PNGs of the screen under <build>/screenshots: NAME-proposed.png as the dialog came up,
  // NAME-answered.png with the name written, before the press. Empty takes none.
  std::string screenshot{};
  // Keys sent to the name field after the name is written, as a user types them: lower-case
  // letters, digits, "-", ".", and "\b" (BackSpace), "\r" (Return), "\x1b" (Escape).
  std::string typed{};
};

struct DialogSeen {
  bool found = false;  // a visible dialog with the title came up in time
  // The dialog's descendants as "class|text", each before its children, children in order.
  std::vector<std::string> windows;
  std::string proposedName;  // the name field's text before it was written
};

class DialogAnswerer {
 public:
  DialogAnswerer(const std::string& displayName, const DialogScript& script);  // starts it
  ~DialogAnswerer();
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  // Waits until it has done its part and tells what it saw.
  DialogSeen finish();

 private:
  pid_t pid_ = -1;
  int from_ = -1;
};

}  // namespace vel::testing
