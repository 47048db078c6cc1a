#include "export/measures/levels.h"

#include <cstdlib>

#include "export/measures/cohort.h"
#include "export/read/protocol_reader.h"
#include "intl/texts.h"

NormLevel NormLevelOf(int t, const LevelCuts& cuts) {
  return t >= cuts.high ? NormLevel::kHigh
         : t >= cuts.raised ? NormLevel::kRaised
         : t >= cuts.average ? NormLevel::kAverage
                             : NormLevel::kLow;
}

const char* NormLevelName(NormLevel level) {
  constexpr const char* kNames[kNormLevels] = {"низкий", "средний", "повышенный", "высокий"};
  return kNames[static_cast<int>(level)];
}

bool ParseLevelCuts(std::string_view list, LevelCuts* cuts, std::string* error) {
  int v[3];
  int n = 0;
  for (;;) {
    size_t end = list.find(',');
    std::string_view item = list.substr(0, end);
    if (n == 3 || item.empty() || item.size() > 2 || item.find_first_not_of("0123456789") != std::string_view::npos ||
        item == "0" || item == "00") {
      *error = Format(_("--levels takes three T-scores from 1 to 99, as 40,60,70, not '%s'"), std::string(list).c_str());
      return false;
    }
    v[n++] = std::atoi(std::string(item).c_str());
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  if (n != 3 || !(v[0] < v[1] && v[1] < v[2])) {
    *error = _("--levels takes three increasing T-scores, as 40,60,70");
    return false;
  }
  *cuts = LevelCuts{v[0], v[1], v[2]};
  return true;
}

double NormedValue(int measure, const Protocol& p, const NormRow& norm) {
  if (measure == kMeasureIA) return p.ia;
  if (measure == kMeasureIV) return p.iv;
  return norm.unit == NormUnit::kRaw ? p.raw[measure] : p.percent[measure];
}

Standing StandingOf(const Norms* norms, const LevelCuts& cuts, int measure, const Protocol& p) {
  Standing s;
  if (!norms) return s;
  s.norm = norms->Find(measure, p.male, p.age);
  if (!s.norm) return s;
  s.t = TScore(NormedValue(measure, p, *s.norm), *s.norm);
  s.level = NormLevelOf(s.t, cuts);
  return s;
}

void Standings(const Norms* norms, const LevelCuts& cuts, const Protocol& p, Standing (&s)[kMeasures]) {
  for (int m = 0; m < kMeasures; m++) s[m] = StandingOf(norms, cuts, m, p);
}
