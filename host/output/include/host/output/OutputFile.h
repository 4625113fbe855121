// Writes an encoded image to its file, for every output format. The bytes go to a hidden
// temporary file in the same folder (".NAME.PID.N.part"), which is renamed over NAME only once
// everything is written and closed: a batch that is interrupted, a full disk or a failing write
// never leaves a partial image under the final name. A process killed while writing leaves its
// ".part" file behind.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vuveza::host {

// False and a reason naming the file ("cannot write out/CT.png (No space left on device)")
// when it cannot be written; nothing is then left under either name.
bool WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* reason);

} // namespace vuveza::host
