#pragma once

#include <functional>
#include <string>

namespace kit {

// Opens a web page in the user's browser (`target` names the window, as
// "_blank"). Tests replace the handler to record what would be opened.
void openURL(const std::string& url, const std::string& target = "_blank");
using URLHandler = std::function<void(const std::string& url, const std::string& target)>;
URLHandler setURLHandler(URLHandler handler);

}  // namespace kit
