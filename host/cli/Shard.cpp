#include "host/cli/Shard.h"

namespace vuveza::host {

std::uint64_t ShardHash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    // FNV's low bits follow the last bytes closely (names that end in counters); the finaliser
    // spreads every bit over all of them.
    hash ^= hash >> 30;
    hash *= 0xbf58476d1ce4e5b9ull;
    hash ^= hash >> 27;
    hash *= 0x94d049bb133111ebull;
    hash ^= hash >> 31;
    return hash;
}

unsigned ShardOf(std::string_view name, unsigned n) {
    return static_cast<unsigned>(ShardHash(name) % n) + 1;
}

} // namespace vuveza::host
