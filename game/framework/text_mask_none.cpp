// Text in the browser's build until its font renderer builds there: no font, so every text is
// empty, as on a machine without fonts.

#include "game/framework/text_mask.h"

namespace vumo {

std::string FindSansFont() {
    return {};
}

TextMask RenderTextMask(const std::string& /*text*/, int /*points*/, bool /*bold*/) {
    return {};
}

}  // namespace vumo
