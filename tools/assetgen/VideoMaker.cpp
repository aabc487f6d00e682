/*
 * Paints one labelled still, has ffmpeg repeat it into a clip, and hands the clip to the sink.
 * Both files stay scratch files until the encoder has succeeded.
 */
#include "VideoMaker.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <vector>

#include "Canvas.h"
#include "Pictures.h"

extern char** environ;

namespace assetgen {

namespace {

// Runs a program and waits for it. The argument pointers refer into the given strings, so these
// must outlive the call.
void run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // An empty standard input keeps the child from reading the terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error code and need not set errno.
  if (rc != 0) throw std::runtime_error("cannot start " + args[0] + " (is Debian's ffmpeg installed?)");
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so EINTR means waiting again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("lost track of " + args[0]);
  }
  // Death by a signal counts as failure, just like a nonzero exit code.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void VideoMaker::make(const nlohmann::json& entry, const FileSink& sink) {
  const std::string path = entry.at("path");
  const int w = entry.at("size")[0], h = entry.at("size")[1];
  const int fps = entry.at("fps");
  // Part frames are dropped: 2.5 s at 25 fps give 62 frames.
  const int frames = static_cast<int>(entry.at("seconds").get<double>() * fps);

  Rgba base = colourOf(path);
  Canvas still(w, h, base);
  still.outline(0, 0, w, h, 4, shade(base, 0.4f));
  still.label(8, 8, w - 16, h - 16, Pictures::keyOf(path), 3);
  auto stillFile = sink.scratch(path, ".png");
  sink.write(std::filesystem::relative(stillFile, sink.root()).string(), still.png());

  const bool webm = endsWith(path, ".webm");
  // The scratch name needs the right extension, because ffmpeg picks the container by it.
  auto clip = sink.scratch(path, webm ? ".webm" : ".mp4");
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                   "-loop", "1", "-framerate", std::to_string(fps), "-i", stillFile.string(),
                                   "-frames:v", std::to_string(frames), "-an", "-pix_fmt", "yuv420p",
                                   "-threads", "1"};
  if (webm) {
    args.insert(args.end(), {"-c:v", "libvpx", "-b:v", "300k", "-deadline", "good", "-cpu-used", "4",
                             "-auto-alt-ref", "0"});
  } else {
    args.insert(args.end(), {"-c:v", "mpeg4", "-q:v", "4"});
  }
  args.insert(args.end(), {"-fflags", "+bitexact", "-flags:v", "+bitexact", "-map_metadata", "-1",
                           clip.string()});
  // Cleanup uses the overloads that do not throw, so that the encoder's own error is the one that
  // reaches the caller.
  try {
    run(args);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(stillFile, ignored);
    std::filesystem::remove(clip, ignored);
    throw;
  }
  std::filesystem::remove(stillFile);
  sink.adopt(clip, path);
}

}  // namespace assetgen
