#pragma once
// The message of the modal error box for an error that ends a load. The model knows no
// window system: whoever shows the box (the platform) shows this text.

#include <exception>
#include <string>

namespace vumo {

// What the box shows for an error that ends a load: its message led by the file and line it
// arose on ("FILE, line L: message"), so that the player can tell the author where a file
// breaks. A message that names its file already ("... (FILE) ...") keeps its own form; an error
// without a location, or no VumoError at all, shows its message alone.
std::string LocatedMessage(const std::exception& error);

}  // namespace vumo
