#pragma once

#include <functional>
#include <string>

namespace kit {

// A message box with one OK button. Tests replace the handler to record
// alerts instead of showing them.
void alert(const std::string& title, const std::string& message);
using AlertHandler = std::function<void(const std::string& title, const std::string& message)>;
AlertHandler setAlertHandler(AlertHandler handler);

// The last resort for an error that reached the top: shows the "Error" box
// with the text and ends the process with exit code -1.
[[noreturn]] void fatalError(const std::string& message);

}  // namespace kit
