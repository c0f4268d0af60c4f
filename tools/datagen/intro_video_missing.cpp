// Built when the renderer is not part of the build: the film cannot be made.
#include "geometry/errors.h"
#include "intro_video.h"

namespace vumo::datagen {

void WriteIntroVideo(const std::string&) {
    throw VumoError("this build has no renderer; use --no-video");
}

}  // namespace vumo::datagen
