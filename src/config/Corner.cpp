// The names of the corners; see include/vuveza/Corner.h.
#include "vuveza/Corner.h"

namespace vuveza::config {

std::string_view CornerName(Corner corner) {
    switch (corner) {
    case Corner::TopLeft:
        return "TLC";
    case Corner::TopRight:
        return "TRC";
    case Corner::BottomLeft:
        return "BLC";
    case Corner::BottomRight:
        return "BRC";
    }
    return {};
}

} // namespace vuveza::config
