// Built when the renderer is not part of the build: the film and the icons cannot be made.
#include "geometry/errors.h"
#include "icon.h"
#include "intro_video.h"

namespace vumo::datagen {

void WriteIntroVideo(const std::string&, const std::vector<PuzzleDef>&) {
    throw VumoError("this build has no renderer; use --no-video");
}

void WriteIcons(const std::string&, const std::vector<PuzzleDef>&) {
    throw VumoError("this build has no renderer to draw the icons");
}

}  // namespace vumo::datagen
