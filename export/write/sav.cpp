#include "export/write/sav.h"

#include <readstat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <vector>

#include "export/files/epoch.h"
#include "intl/texts.h"

namespace {

// The packed cases: per variable a number as an unsigned LEB128 (0 for a
// missing one, else its zigzag code plus one; a date as its day), a text
// as its length so and its bytes.
void PutCount(std::string& out, uint64_t n) {
  do {
    uint8_t byte = n & 0x7F;
    n >>= 7;
    out += static_cast<char>(n ? byte | 0x80 : byte);
  } while (n);
}

uint64_t GetCount(const std::string& in, size_t& at) {
  uint64_t n = 0;
  for (int shift = 0;; shift += 7) {
    uint8_t byte = static_cast<uint8_t>(in[at++]);
    n |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return n;
  }
}

uint64_t Zigzag(long v) { return v < 0 ? 2 * static_cast<uint64_t>(-(v + 1)) + 1 : 2 * static_cast<uint64_t>(v); }
long Unzigzag(uint64_t z) { return z & 1 ? -static_cast<long>(z / 2) - 1 : static_cast<long>(z / 2); }

constexpr double kSecondsPerDay = 86400;

struct Target {
  std::FILE* out;
  int error = 0;  // errno of a failed write
};

ssize_t WriteBytes(const void* bytes, size_t length, void* context) {
  Target* target = static_cast<Target*>(context);
  if (std::fwrite(bytes, 1, length, target->out) != length) {
    target->error = errno ? errno : EIO;
    return -1;
  }
  return static_cast<ssize_t>(length);
}

readstat_measure_t Measure(SpssLevel level) {
  switch (level) {
    case SpssLevel::kNominal: return READSTAT_MEASURE_NOMINAL;
    case SpssLevel::kOrdinal: return READSTAT_MEASURE_ORDINAL;
    case SpssLevel::kScale: break;
  }
  return READSTAT_MEASURE_SCALE;
}

// ReadStat writes the creation time as local time; a time that is given
// (SOURCE_DATE_EPOCH) is meant as UTC, and is the same on every machine.
std::time_t AsLocal(std::time_t utc) {
  std::tm tm{};
#ifdef _WIN32
  gmtime_s(&tm, &utc);
#else
  gmtime_r(&utc, &tm);
#endif
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// The value label sets and the variables, in the order of the cases'
// values.
std::vector<readstat_variable_t*> Declare(readstat_writer_t* writer, const std::vector<SpssVariable>& variables) {
  // A set of value labels for each kind a variable takes.
  readstat_label_set_t* sets[std::size(kSpssLabelSets) + 1] = {};
  for (const SpssVariable& v : variables) {
    size_t k = static_cast<size_t>(v.labels);
    if (v.labels == SpssLabelSet::kNone || sets[k]) continue;
    sets[k] = readstat_add_label_set(writer, READSTAT_TYPE_DOUBLE, ("labels" + std::to_string(k)).c_str());
    for (const SpssValueLabel& l : SpssValueLabels(v.labels)) readstat_label_double_value(sets[k], l.value, l.label);
  }
  std::vector<readstat_variable_t*> vars;
  for (const SpssVariable& v : variables) {
    readstat_variable_t* r =
        readstat_add_variable(writer, v.name.c_str(), v.width ? READSTAT_TYPE_STRING : READSTAT_TYPE_DOUBLE, v.width);
    readstat_variable_set_label(r, v.label.c_str());
    readstat_variable_set_format(r, v.format.c_str());
    readstat_variable_set_measure(r, Measure(v.level));
    readstat_variable_set_alignment(r, v.width ? READSTAT_ALIGNMENT_LEFT : READSTAT_ALIGNMENT_RIGHT);
    // Columns in the data view as PSPP gives the syntax file's texts.
    if (v.width) readstat_variable_set_display_width(r, std::min(v.width, 32));
    if (v.labels != SpssLabelSet::kNone) readstat_variable_set_label_set(r, sets[static_cast<size_t>(v.labels)]);
    vars.push_back(r);
  }
  return vars;
}

// The cases from their packed values.
readstat_error_t WriteCases(readstat_writer_t* writer, const std::vector<readstat_variable_t*>& vars,
                            const std::vector<SpssVariable>& variables, const std::string& packed, long cases) {
  readstat_error_t status = READSTAT_OK;
  std::string text;
  size_t at = 0;
  for (long c = 0; c < cases && status == READSTAT_OK; c++) {
    status = readstat_begin_row(writer);
    for (size_t i = 0; i < variables.size() && status == READSTAT_OK; i++) {
      const SpssVariable& v = variables[i];
      uint64_t n = GetCount(packed, at);
      if (v.width) {
        text.assign(packed, at, n);
        at += n;
        status = readstat_insert_string_value(writer, vars[i], text.c_str());
      } else if (n == 0) {
        status = readstat_insert_missing_value(writer, vars[i]);
      } else {
        double value = static_cast<double>(Unzigzag(n - 1));
        if (v.format.rfind("EDATE", 0) == 0) value *= kSecondsPerDay;
        status = readstat_insert_double_value(writer, vars[i], value);
      }
    }
    if (status == READSTAT_OK) status = readstat_end_row(writer);
  }
  return status;
}

}  // namespace

bool SavFile::Open(std::string*) {
  MakeVariables();
  return true;
}

void SavFile::Add(const Protocol& p) {
  Case(p);
  for (const SpssValue& v : values_) {
    switch (v.kind) {
      case SpssValue::kMissing: PutCount(packed_, 0); break;
      case SpssValue::kNumber: PutCount(packed_, Zigzag(v.number) + 1); break;
      case SpssValue::kDate:
        PutCount(packed_, Zigzag(static_cast<long>(SpssSeconds(v.date) / kSecondsPerDay)) + 1);
        break;
      case SpssValue::kText:
        PutCount(packed_, v.text.size());
        packed_ += v.text;
        break;
    }
  }
}

bool SavFile::Finish(Outputs&, std::string* error) {
  std::FILE* out = output()->stream();
  std::time_t created = SourceDateEpoch();  // 0: now
  readstat_writer_t* writer = readstat_writer_init();
  if (!writer) {
    *error = _("out of memory");
    return false;
  }
  Target target{out};
  readstat_set_data_writer(writer, WriteBytes);
  readstat_writer_set_file_label(writer, "Показатели и формы агрессии");
  if (created) readstat_writer_set_file_timestamp(writer, AsLocal(created));
  // Run-length coded, as SPSS writes by default: the answers, ones and
  // zeros, take a byte each.
  readstat_writer_set_compression(writer, READSTAT_COMPRESS_ROWS);

  std::vector<readstat_variable_t*> vars = Declare(writer, variables_);
  readstat_error_t status = readstat_begin_writing_sav(writer, &target, cases_);
  if (status == READSTAT_OK) status = WriteCases(writer, vars, variables_, packed_, cases_);
  if (status == READSTAT_OK) status = readstat_end_writing(writer);
  readstat_writer_free(writer);
  if (status == READSTAT_OK && !target.error) return true;
  *error = target.error ? std::strerror(target.error) : readstat_error_message(status);
  return false;
}
