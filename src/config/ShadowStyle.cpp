// The names of the shadow styles; see include/vuveza/ShadowStyle.h.
#include "vuveza/ShadowStyle.h"

namespace vuveza::config {

// Maps shadow styles to their lower-case names and back; the reverse search compares against the
// forward switch, so each spelling is written only once.
std::string_view ShadowStyleName(ShadowStyle style) {
    switch (style) {
    case ShadowStyle::Drop:
        return "drop";
    case ShadowStyle::Outline:
        return "outline";
    case ShadowStyle::Box:
        return "box";
    }
    return {};
}

std::optional<ShadowStyle> ShadowStyleNamed(std::string_view text) {
    // A style missing from this list is not found by name, even when the switch has a name for it.
    for (const ShadowStyle style : {ShadowStyle::Drop, ShadowStyle::Outline, ShadowStyle::Box})
        if (text == ShadowStyleName(style))
            return style;
    return std::nullopt;
}

} // namespace vuveza::config
