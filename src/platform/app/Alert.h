#pragma once

#include <functional>
#include <string>

namespace kit {

// A message box with one OK button. True when the message reached the
// player: the box showed (or a handler took the message). False when no box
// could be shown (no display to show it on, or the desktop refused it, with
// one line in the log naming why); the fallback, when one is set, is then
// given the message, so that it still reaches the player some other way.
// Tests replace the handler to record alerts instead of showing them.
bool alert(const std::string& title, const std::string& message);
using AlertHandler = std::function<void(const std::string& title, const std::string& message)>;
AlertHandler setAlertHandler(AlertHandler handler);
// Where a message goes that no box could show (the game shows it in its own
// text). Called on the thread that raised the alert.
AlertHandler setAlertFallback(AlertHandler fallback);

// The last resort for an error that reached the top: shows the "Error" box
// with the text and ends the process with exit code -1.
[[noreturn]] void fatalError(const std::string& message);

}  // namespace kit
