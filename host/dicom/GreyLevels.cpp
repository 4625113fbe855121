#include "GreyLevels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vuveza::host {
namespace {

// Where a modality value falls in the window, from 0 (black) to 255 (white). The linear forms
// are written so that a window of the values' own span gives their levels exactly (a byte's
// value in a window of 128 / 256 is its level).
double Level(double value, const Window& window, WindowFunction function) {
    const double center = window.center, width = window.width;
    if (function == WindowFunction::Sigmoid)
        return width > 0 ? 255 / (1 + std::exp(-4 * (value - center) / width))
                         : (value < center ? 0.0 : 255.0);
    if (function == WindowFunction::Linear && width >= 1) {
        if (value <= center - 0.5 - (width - 1) / 2)
            return 0;
        if (value > center - 0.5 + (width - 1) / 2)
            return 255;
        return (value - (center - 0.5)) * (255 / (width - 1)) + 127.5;
    }
    if (value <= center - width / 2) // a window of no width: below its centre black
        return value < center ? 0.0 : 255.0;
    if (value > center + width / 2)
        return 255;
    return (value - center) * (255 / width) + 127.5;
}

} // namespace

std::int32_t GreyLook::StoredValue(std::uint32_t sample) const {
    const int shift = std::max(0, highBit + 1 - bitsStored);
    const std::uint32_t mask = bitsStored >= 32 ? 0xFFFFFFFFu : (1u << bitsStored) - 1;
    const std::uint32_t bits = (sample >> shift) & mask;
    if (isSigned && bitsStored < 32 && (bits >> (bitsStored - 1)) != 0)
        return static_cast<std::int32_t>(bits) - static_cast<std::int32_t>(mask) - 1;
    return static_cast<std::int32_t>(bits);
}

bool GreyLook::IsPadding(std::uint32_t sample) const {
    if (!paddingLow)
        return false;
    const std::int32_t value = StoredValue(sample);
    const std::int32_t high = paddingHigh.value_or(*paddingLow);
    return value >= std::min(*paddingLow, high) && value <= std::max(*paddingLow, high);
}

std::optional<Window> WindowOverValues(const GreyLook& look,
                                       const std::vector<std::uint16_t>& samples) {
    double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
    for (const bool padding : {false, true}) {
        for (const std::uint16_t sample : samples) {
            if (look.IsPadding(sample) && !padding)
                continue;
            const double value = look.ModalityValue(sample);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        if (lowest <= highest)
            break;
    }
    if (lowest > highest)
        return std::nullopt;
    const double span = highest - lowest;
    if (look.function == WindowFunction::Linear && span >= 1)
        return Window{(lowest + highest + 1) / 2, span + 1};
    return Window{(lowest + highest) / 2, span};
}

std::vector<std::uint8_t> GreyLevels(const GreyLook& look, const Window& window) {
    std::vector<std::uint8_t> levels(std::size_t(1) << look.bitsAllocated);
    for (std::size_t sample = 0; sample < levels.size(); ++sample) {
        const double shown =
            Level(look.ModalityValue(static_cast<std::uint32_t>(sample)), window, look.function);
        // Whole grey levels downwards, as DCMTK's rendering of the same window gives them.
        const double level = std::floor(look.inverse ? 255 - shown : shown);
        levels[sample] = static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
    }
    return levels;
}

} // namespace vuveza::host
