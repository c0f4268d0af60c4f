#pragma once
// The modal error box. The geometry layer knows no window system: the platform layer installs
// the function that shows the box; until then the message goes to standard error.

#include <functional>
#include <string>

namespace vumo {

using ErrorBoxHandler = std::function<void(const std::string& message)>;

// Shows message and returns once the user has closed the box.
void ErrorBox(const std::string& message);

// Installs the function ErrorBox calls; an empty handler restores the standard-error default.
void SetErrorBoxHandler(ErrorBoxHandler handler);

}  // namespace vumo
