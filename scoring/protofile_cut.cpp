#include "scoring/protofile_cut.h"

#include <cstring>

namespace {
// Read in windows of this much; a copy never spans more than a window.
constexpr int32_t kWindow = 4 * kProtocolMax;
}  // namespace

int64_t FindCopy(const CutFile& f, const ProtocolText& text, int64_t latest, int64_t end) {
  const int32_t n = text.length;
  if (n <= 0 || n > kProtocolMax || latest < 0) return -1;
  if (latest > end - n) latest = end - n;
  char window[kWindow];
  // Each window holds the starts lo..hi with their whole copies; the next
  // one, further down, overlaps it by a copy less one byte.
  for (int64_t hi = latest; hi >= 0;) {
    const int64_t lo = hi - (kWindow - n) > 0 ? hi - (kWindow - n) : 0;
    if (!f.readAt(f.file, lo, window, static_cast<int32_t>(hi + n - lo))) return -1;
    for (int64_t at = hi; at >= lo; at--)
      if (std::memcmp(window + (at - lo), text.bytes, static_cast<size_t>(n)) == 0) return at;
    hi = lo - 1;
  }
  return -1;
}

bool MoveOver(const CutFile& f, const ProtocolText& text, int64_t at, int64_t end) {
  char chunk[kWindow];
  for (int64_t from = at + text.length; from < end;) {
    const int32_t n = end - from < kWindow ? static_cast<int32_t>(end - from) : kWindow;
    if (!f.readAt(f.file, from, chunk, n) || !f.writeAt(f.file, from - text.length, chunk, n)) return false;
    from += n;
  }
  return true;
}
