/*
 * Reports that processes cannot be counted here, with zero as the count.
 */
#include "ToolProcesses.h"

namespace vuveza::test {

ToolProcesses::ToolProcesses() = default;

bool ToolProcesses::Countable() {
    return false;
}

int ToolProcesses::Running() const {
    return 0;
}

} // namespace vuveza::test
