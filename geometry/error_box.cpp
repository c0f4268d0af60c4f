#include "error_box.h"

#include <iostream>
#include <utility>

namespace vumo {

namespace {

ErrorBoxHandler& InstalledHandler() {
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

void SetErrorBoxHandler(ErrorBoxHandler handler) {
    InstalledHandler() = std::move(handler);
}

}  // namespace vumo
