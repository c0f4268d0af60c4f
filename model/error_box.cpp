/*
 * Puts the file and line that a VumoError carries in front of its message, unless the message
 * already names that file in parentheses.
 */
#include "model/error_box.h"

#include "model/errors.h"

namespace vumo {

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

}  // namespace vumo
