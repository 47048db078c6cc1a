// What the Windows protocol file shares with its tests.
#pragma once

#include <cstdint>

// Every instance locks this one byte around its append. A Windows lock is
// mandatory: no other handle may read or write the range it covers, so it
// lies far past any real end of the file, where it orders the appends and
// keeps readers (the exporter, an editor) out of nothing.
constexpr uint64_t kProtocolLockByte = uint64_t{1} << 62;
