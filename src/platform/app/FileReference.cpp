/*
 * Saves data to a place found by a picker, keeping the slow work off the caller's thread. save()
 * copies the current picker and starts a detached worker, which asks for the place, writes the
 * file and posts the outcome to the main thread, where finish() updates the reference and sends
 * its event. The default picker tries a dialog program first and falls back to a documents folder.
 * Whether the player chose the place decides if an existing file may be replaced. The worker holds
 * the reference only weakly and works on its own copies of the data and name.
 */
#include "platform/app/FileReference.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/FileName.h"
#include "platform/storage/SharedObject.h"

extern char** environ;

namespace kit {

namespace {

// Guards g_picker, which any thread may replace while save() copies it.
std::mutex g_pickerMutex;
FileReference::Picker g_picker;
// Longer than this after the last dot, the dot is part of the name.
constexpr size_t kLongestExtension = 16;

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string dirs = path;
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string file = dirs.substr(start, end - start) + "/" + program;
    // Empty entries are skipped. With "/usr/bin:/bin" the first pass takes characters 0 to 7, the
    // second starts at 9, and the third start, 14, is past the size of 13 and ends the loop.
    if (end > start && ::access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool displayPresent() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // The offscreen driver counts as no display even when DISPLAY is set, so no dialog opens on the
  // desktop behind it.
  if (driver && std::string(driver) == "offscreen") return false;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// Runs the dialog program with its arguments (no shell in between) and
// reads the chosen path from its output.
FileReference::Choice runDialog(const std::vector<std::string>& args) {
  using Choice = FileReference::Choice;
  int out[2];
  if (::pipe(out) != 0) return {Choice::Outcome::Failed, "", "cannot open the save dialog"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the write end of the pipe; the read end is of no use to it
  // and is closed there.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which must stay unchanged until the spawn call
  // returns. The null entry ends the list.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return {Choice::Outcome::Failed, "", "cannot open the save dialog"};
  }
  std::string chosen;
  char buffer[512];
  // Reading ends at end of file, which comes only when no process holds the write end. The parent
  // has to close its own copy first, or this loop would wait forever.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) chosen.append(buffer, size_t(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
  // Exit code 0 counts as a pick only with a path in the output, and 1 counts as a cancel.
  // Anything else, such as death by a signal or code 0 with no output, is a failure, which lets
  // pickDefault fall back to a folder.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !chosen.empty()) return {Choice::Outcome::Picked, chosen, ""};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1) return {Choice::Outcome::Cancelled, "", ""};
  return {Choice::Outcome::Failed, "", "the save dialog failed"};
}

}  // namespace

FileReference::Picker FileReference::setPicker(Picker picker) {
  std::lock_guard lock(g_pickerMutex);
  return std::exchange(g_picker, std::move(picker));
}

std::string FileReference::plainFileName(const std::string& name) {
  std::string plain = name;
  // Runs before the cut at the last slash, so a backslash never separates folders: "a/b\c.json"
  // becomes "a/b_c.json" and then "b_c.json". A name ending in a slash is left empty and becomes
  // "untitled".
  for (char& c : plain)
    if (c == '\\' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7F) c = '_';
  if (size_t slash = plain.find_last_of('/'); slash != std::string::npos) plain = plain.substr(slash + 1);
  if (plain.empty() || plain == "." || plain == "..") plain = "untitled";
  // Capped as the game's own file names are, well under a folder's limit,
  // so that a number to keep the name new still fits; the extension stays.
  const size_t dot = plain.rfind('.');
  // For "song.json" the dot is at 4 and 9 - 4 = 5 is within the limit, so the stem is "song" and
  // the rest ".json". A leading dot, as in ".profile", starts no extension, and the whole name is
  // the stem.
  const size_t stem = dot != std::string::npos && dot > 0 && plain.size() - dot <= kLongestExtension ? dot : plain.size();
  return fitFileName("", std::string_view(plain).substr(0, stem), std::string_view(plain).substr(stem), plain,
                     SharedObject::MAX_NAME);
}

FileReference::Choice FileReference::pickInWorkingFolder(const std::string& defaultName) {
  std::error_code ec;
  auto folder = std::filesystem::current_path(ec);
  if (ec) return {Choice::Outcome::Failed, "", "no working folder: " + ec.message()};
  // The final false marks a place nobody confirmed, which makes save() write under a free name
  // instead of replacing a file.
  return {Choice::Outcome::Picked, (folder / plainFileName(defaultName)).string(), "", false};
}

FileReference::Choice FileReference::pickInDocuments(const std::string& defaultName) {
  namespace fs = std::filesystem;
  // Relative values are ignored, as the base-directory convention asks.
  auto absolute = [](const char* name) -> std::optional<fs::path> {
    const char* value = std::getenv(name);
    if (value && value[0] == '/') return fs::path(value);
    return std::nullopt;
  };
  std::optional<fs::path> folder = absolute("XDG_DOCUMENTS_DIR");
  if (!folder)
    if (auto home = absolute("HOME")) {
      std::error_code ec;
      // With the error code passed in, a folder that cannot be examined counts as absent instead
      // of throwing on the worker thread.
      folder = fs::is_directory(*home / "Documents", ec) ? *home / "Documents" : *home;
    }
  if (!folder) return pickInWorkingFolder(defaultName);
  return {Choice::Outcome::Picked, (*folder / plainFileName(defaultName)).string(), "", false};
}

FileReference::Choice FileReference::pickDefault(const std::string& defaultName) {
  if (displayPresent() && onPath("zenity")) {
    Choice dialog = runDialog({"zenity", "--file-selection", "--save", "--confirm-overwrite", "--title=Save",
                               "--filename=" + plainFileName(defaultName)});
    // A dialog that could not be shown at all leaves the place to us.
    if (dialog.outcome != Choice::Outcome::Failed) return dialog;
    logWarning("the save dialog could not be shown: " + dialog.error);
  }
  return pickInDocuments(defaultName);
}

// The reference must be owned by a shared_ptr; otherwise the weak pointer is empty and the outcome
// reaches nobody.
void FileReference::save(std::string data, std::string defaultFileName) {
  Picker picker;
  {
    // The lock covers only the copy. The picker may block for as long as a dialog is open, and
    // setPicker must not wait for that.
    std::lock_guard lock(g_pickerMutex);
    picker = g_picker;
  }
  if (!picker) picker = &FileReference::pickDefault;
  busy_ = true;
  std::weak_ptr<FileReference> self = weak_from_this();
  std::thread([self, picker = std::move(picker), data = std::move(data), name = std::move(defaultFileName)] {
    Choice choice = picker(name);
    std::string writeError;
    if (choice.outcome == Choice::Outcome::Picked) {
      // The dialog asks before a file is replaced; without one, a file
      // already there is kept and the new one takes a name of its own.
      std::optional<std::string> written;
      if (choice.chosenByPlayer) {
        if (AtomicFile::write(choice.path, data, &writeError, AtomicFile::Access::Owned)) written = choice.path;
      } else {
        written = AtomicFile::writeNew(choice.path, data, &writeError, AtomicFile::Access::Owned);
      }
      if (written)
        choice.path = *written;
      else
        choice.outcome = Choice::Outcome::Failed;
    }
    // The weak pointer is locked only here, on the main thread, so the worker never touches the
    // reference's fields or sends events itself.
    postToMainThread([self, choice, writeError] {
      if (auto reference = self.lock()) reference->finish(choice, writeError);
    });
  }).detach();
}

void FileReference::finish(const Choice& choice, const std::string& writeError) {
  // Cleared before the event goes out, so a listener sees the save as over and can start another
  // from its handler. The name and chosenByPlayer_ are likewise set before COMPLETE.
  busy_ = false;
  switch (choice.outcome) {
    case Choice::Outcome::Picked:
      name_ = choice.path;
      chosenByPlayer_ = choice.chosenByPlayer;
      dispatchEvent(COMPLETE);
      break;
    case Choice::Outcome::Cancelled: dispatchEvent(CANCEL); break;
    case Choice::Outcome::Failed: {
      IOErrorEvent e(IOErrorEvent::IO_ERROR);
      // A write error is present only when a place was picked but the file could not be written;
      // otherwise the picker's own reason is used.
      e.text = writeError.empty() ? choice.error : writeError;
      if (!choice.path.empty()) e.text = choice.path + ": " + e.text;
      logWarning("saving a file failed: " + e.text);
      dispatchEvent(e);
      break;
    }
  }
}

}  // namespace kit
