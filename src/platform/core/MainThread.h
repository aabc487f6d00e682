#pragma once

#include <functional>

namespace kit {

// Work posted from any thread (loader threads, the audio thread) to run on
// the thread that runs the frame loop, at the start of its next frame.
void postToMainThread(std::function<void()> task);
// Runs every task posted so far; called by the application each frame (tests
// may call it by hand). Returns the number of tasks run.
int runMainThreadTasks();

}  // namespace kit
