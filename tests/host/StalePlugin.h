// Plugins of another build than the tool's, which the tests put in the place of its plugins
// (linux/StalePlugin.cpp): their tables' heads differ from the tool's by one of these.
#pragma once

#include "host/plugins/PluginTable.h"

#include <cstdint>

namespace vuveza::test {

struct StaleBy {
    std::uint32_t version = 0, bytes = 0;
};
inline constexpr StaleBy kVersionAhead{1, 0}; // a later declaration of the same size
inline constexpr StaleBy kTableLarger{0, 8};  // a table that grew without a new version

inline constexpr host::PluginTableHead Stale(host::PluginTableHead head, StaleBy by) {
    return {head.version + by.version, head.size + by.bytes};
}

} // namespace vuveza::test
