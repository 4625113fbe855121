// A stable split of a batch's inputs into N shards, so that N machines given the same list
// (in any order) and K = 1..N do every file exactly once. A file's shard depends on its name
// alone: FNV-1a (64 bits) of the name's bytes, mixed by SplitMix64's finaliser, modulo N, plus
// one. Adding files to a list moves no other file to another shard.
#pragma once

#include <cstdint>
#include <string_view>

namespace vuveza::host {

struct Shard {
    unsigned k = 1, n = 1; // shard k of n, from 1
};

std::uint64_t ShardHash(std::string_view name);
// The shard, 1 to n, a name belongs to.
unsigned ShardOf(std::string_view name, unsigned n);

} // namespace vuveza::host
