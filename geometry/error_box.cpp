/*
 * Hands an error text to one installed handler, or to standard error while none is set, and puts
 * an exception's location in front of its message.
 */
#include "error_box.h"

#include <iostream>
#include <utility>

#include "errors.h"

namespace vumo {

namespace {

ErrorBoxHandler& InstalledHandler() {
    // Built on first use, so a handler can be installed even during static initialisation.
    static ErrorBoxHandler handler;
    return handler;
}

}  // namespace

void ErrorBox(const std::string& message) {
    const ErrorBoxHandler& handler = InstalledHandler();
    if (handler) {
        handler(message);
    } else {
        std::cerr << "Error: " << message << std::endl;
    }
}

std::string LocatedMessage(const std::exception& error) {
    const auto* located = dynamic_cast<const VumoError*>(&error);
    const std::string message = error.what();
    if (!located || !located->HasLocation()) return message;
    const std::string& file = located->File();
    if (!file.empty() && message.find("(" + file + ")") != std::string::npos) return message;
    std::string where = file;
    if (located->Line() != 0) {
        where += where.empty() ? "line " : ", line ";
        where += std::to_string(located->Line());
    }
    return where + ": " + message;
}

void SetErrorBoxHandler(ErrorBoxHandler handler) {
    InstalledHandler() = std::move(handler);
}

}  // namespace vumo
