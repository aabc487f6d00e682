#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/EventDispatcher.h"

namespace kit {

// The event a failed save ends with; `text` says why.
struct IOErrorEvent : Event {
  using Event::Event;
  static constexpr const char* IO_ERROR = "ioError";
  std::string text;
};

// Saving text to a file the player picks. save() asks for the place (the
// desktop's own save dialog when one can be shown, else the player's
// documents folder under the proposed name) and writes the file off the
// frame loop; the outcome arrives later, on the frame loop's thread, as
// exactly one of the events "complete", "cancel" or "ioError". A reference
// dropped before then hears nothing. A place taken without asking never
// replaces a file already there: the new one is written under the first free
// "<name>-2.json", "<name>-3.json" ..., which name() then gives. The file
// written keeps the mode of one it replaces, or gets the usual mode of a new
// file (0666 less the umask): it is the player's.
class FileReference : public EventDispatcher, public std::enable_shared_from_this<FileReference> {
 public:
  static constexpr const char* COMPLETE = "complete";
  static constexpr const char* CANCEL = "cancel";

  // Where to write: a path, nothing when the player cancelled, or an error.
  struct Choice {
    enum class Outcome { Picked, Cancelled, Failed } outcome = Outcome::Cancelled;
    std::string path;
    std::string error;
    // False when the place was taken without asking the player (no dialog
    // could be shown), so the caller should say where the file went.
    bool chosenByPlayer = true;
  };
  // Asks for the place to save a file proposed as `defaultName`. Runs on a
  // worker thread and may block while a dialog is open.
  using Picker = std::function<Choice(const std::string& defaultName)>;

  // Replaces how places are picked (tests); returns the previous picker. A
  // null picker restores the default.
  static Picker setPicker(Picker picker);
  // The default: the desktop's save dialog (zenity) when it is installed and
  // a display is present, else (or when it cannot be shown) the documents
  // folder.
  static Choice pickDefault(const std::string& defaultName);
  // The working folder under the proposed name reduced to a plain file name
  // (folders and control characters cannot come in through it).
  static Choice pickInWorkingFolder(const std::string& defaultName);
  // Where a player looks for their files, under the proposed name reduced
  // to a plain file name: XDG_DOCUMENTS_DIR when set, else the home
  // folder's "Documents" when it exists, else the home folder itself, else
  // the working folder.
  static Choice pickInDocuments(const std::string& defaultName);
  // The proposed name as a plain file name; "untitled" when nothing is left.
  // A long one is cut as the game's own file names are (extension kept).
  static std::string plainFileName(const std::string& name);

  void save(std::string data, std::string defaultFileName);
  // The path written by the last completed save.
  const std::string& name() const { return name_; }
  // Whether the player picked that place in a dialog.
  bool chosenByPlayer() const { return chosenByPlayer_; }
  bool busy() const { return busy_; }

 private:
  void finish(const Choice& choice, const std::string& writeError);

  std::string name_;
  bool chosenByPlayer_ = true;
  bool busy_ = false;
};

}  // namespace kit
