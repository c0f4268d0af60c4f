#pragma once
// The modal error box. The geometry layer knows no window system: the platform layer installs
// the function that shows the box; until then the message goes to standard error.

#include <exception>
#include <functional>
#include <string>

namespace vumo {

using ErrorBoxHandler = std::function<void(const std::string& message)>;

// Shows message and returns once the user has closed the box.
void ErrorBox(const std::string& message);

// What the box shows for an error that ends a load: its message led by the file and line it
// arose on ("FILE, line L: message"), so that the player can tell the author where a file
// breaks. A message that names its file already ("... (FILE) ...") keeps its own form; an error
// without a location, or no VumoError at all, shows its message alone.
std::string LocatedMessage(const std::exception& error);

// Installs the function ErrorBox calls; an empty handler restores the standard-error default.
void SetErrorBoxHandler(ErrorBoxHandler handler);

}  // namespace vumo
