#include "platform/storage/SharedObject.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

namespace kit {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgramFolder = "rhythm";
constexpr const char* kRefused = "Error #2134: Cannot create SharedObject.";
constexpr size_t kMaxPiece = SharedObject::MAX_NAME;

struct Table {
  std::mutex mutex;
  std::optional<std::string> folderOverride;
  std::map<std::string, std::shared_ptr<SharedObject>> slots;  // by file (or by name when there is no folder)
  bool exitHookInstalled = false;
};

// Never destroyed, so that it is still there for the exit hook.
Table& table() {
  static Table* t = new Table();
  return *t;
}

bool isForbidden(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;
  return std::string_view(" ~%&\\;:\"',<>?#/").find(static_cast<char>(c)) != std::string_view::npos;
}

// One piece of a name or path: no separator, nothing that names a parent or
// hides the file, no character the store refuses.
bool isValidPiece(std::string_view piece) {
  if (piece.empty() || piece.size() > kMaxPiece || piece.front() == '.') return false;
  for (unsigned char c : piece)
    if (isForbidden(c)) return false;
  return true;
}

// Slots keep every Float, NaN and the infinities too.
JsonOptions slotJson() {
  JsonOptions options;
  options.tagNonFinite = true;
  return options;
}

void installExitHook(Table& t) {
  if (t.exitHookInstalled) return;
  t.exitHookInstalled = true;
  std::atexit([] { SharedObject::flushAll(); });
}

}  // namespace

bool SharedObject::isValidName(const std::string& name) { return isValidPiece(name); }

bool SharedObject::isValidPath(const std::string& path) {
  if (path.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    std::string_view piece = std::string_view(path).substr(start, slash == std::string::npos ? slash : slash - start);
    if (!isValidPiece(piece)) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

std::string SharedObject::encode(const Value& data) {
  return (data.isMap() ? data : Value::map()).toJsonText(2, slotJson()) + "\n";
}

std::optional<Value> SharedObject::decode(const std::string& text, std::string* error) {
  std::optional<Value> values = Value::parseJson(text, error, slotJson());
  if (values && !values->isMap()) {
    if (error) *error = "not a JSON object";
    return std::nullopt;
  }
  return values;
}

std::string SharedObject::dataFolder() {
  {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (t.folderOverride) return *t.folderOverride;
  }
  // Relative values are ignored, as the base-directory convention asks.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return (fs::path(xdg) / kProgramFolder).string();
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return (fs::path(home) / ".local" / "share" / kProgramFolder).string();
  return {};
}

void SharedObject::setDataFolder(std::string folder) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  if (folder.empty())
    t.folderOverride.reset();
  else
    t.folderOverride = std::move(folder);
}

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name, const std::string& path) {
  if (!isValidName(name) || !isValidPath(path)) {
    logWarning("Save slot \"" + name + "\" with path \"" + path +
               "\" refused: names and paths may not be empty, lead out of the data folder or hold any of " +
               "/ ~%&\\;:\"',<>?#");
    throw SharedObjectError(kRefused);
  }
  std::string folder = dataFolder();
  std::string file;
  if (!folder.empty()) {
    fs::path p(folder);
    if (!path.empty()) p /= path;
    p /= name + ".json";
    file = p.string();
  }
  std::string key = file.empty() ? "memory:" + path + "/" + name : file;

  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.slots.find(key);
  if (it != t.slots.end()) return it->second;
  // Writers killed mid-write leave their temporary files behind; nothing
  // else would ever remove them.
  if (!file.empty()) AtomicFile::removeStaleTemporaries(fs::path(file).parent_path().string());
  auto slot = std::make_shared<SharedObject>(file);
  if (file.empty()) logWarning("No data folder (neither XDG_DATA_HOME nor HOME is set): save slot \"" + name +
                               "\" is kept in memory only");
  t.slots.emplace(key, slot);
  installExitHook(t);
  return slot;
}

SharedObject::SharedObject(std::string file) : data(Value::map()), file_(std::move(file)) {
  if (!file_.empty()) load();
}

void SharedObject::load() {
  std::string error;
  std::optional<std::string> text = AtomicFile::read(file_, MAX_FILE_BYTES, &error);
  if (!text && error.empty()) return;  // no file yet: an empty slot
  if (text) {
    if (std::optional<Value> values = decode(*text, &error)) {
      data = *values;
      onDisk_ = std::move(text);
      return;
    }
  }
  // A file that cannot be read (a pipe or a folder in its place, or one far
  // too large) is kept the same way as a damaged one: never lost, never
  // read again.
  const std::string fault = (text ? " is damaged (" : " cannot be read (") + logQuote(error, kLogQuotePathBytes) + ")";
  const std::string shownFile = logQuote(file_, kLogQuotePathBytes);
  std::string asideError;
  if (std::optional<std::string> aside = AtomicFile::moveAside(file_, &asideError)) {
    logWarning("Save slot file " + shownFile + fault + "; it is kept as " + logQuote(*aside, kLogQuotePathBytes) +
               " and the slot starts empty");
    return;
  }
  writeBlocked_ = true;
  logError("Save slot file " + shownFile + fault + " and cannot be kept aside (" + asideError +
           "); the slot starts empty and will not be written over it");
}

SharedObject::FlushStatus SharedObject::flush() {
  if (file_.empty() || writeBlocked_) return FlushStatus::PENDING;
  std::string text = encode(data);
  std::error_code ec;
  bool exists = fs::exists(file_, ec);
  // An empty slot without a file has nothing to keep; with a file it must be
  // written, or the old values would come back on the next run.
  if (!exists && (!data.isMap() || data.asMap()->empty())) return FlushStatus::FLUSHED;
  if (exists && onDisk_ && *onDisk_ == text) return FlushStatus::FLUSHED;
  std::string error;
  if (!AtomicFile::write(file_, text, &error)) {
    if (!lastWriteFailed_) logError("Cannot write save slot " + logQuote(file_, kLogQuotePathBytes) + ": " + error);
    lastWriteFailed_ = true;
    return FlushStatus::PENDING;
  }
  lastWriteFailed_ = false;
  onDisk_ = std::move(text);
  return FlushStatus::FLUSHED;
}

void SharedObject::flushAll() {
  std::map<std::string, std::shared_ptr<SharedObject>> slots;
  {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    slots = t.slots;
  }
  for (auto& [key, slot] : slots) slot->flush();
}

void SharedObject::closeAll() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.slots.clear();
}

}  // namespace kit
