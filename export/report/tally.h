// A group of the report as it is gathered: its statistics in the report's
// units and in raw scores (the indices stand in both), and with norms how
// many of its subjects stand at each level.
#pragma once

#include "export/measures/groupstats.h"
#include "export/measures/levels.h"
#include "export/read/protocol_reader.h"

namespace report {

struct Tally {
  GroupStats percent, raw;
  long levels[kMeasures][kNormLevels] = {};  // subjects per level, where a norm covers them
  long normed[kMeasures] = {};               // how many a norm covers

  void Add(const Protocol& p, const Standing (&s)[kMeasures]);
};

}  // namespace report
