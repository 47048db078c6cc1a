#include "export/report/records.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "export/files/platform.h"
#include "intl/texts.h"

namespace report {
namespace {

// A protocol as it waits in the temporary file.
struct Record {
  int32_t file, number;
  int64_t line;
  char name[61], profession[51], birthYear[5], sexWord[8], testDate[11];
  CalendarDate date;
  int16_t age;
  bool dated, male;
  int16_t answers[kItemCount], raw[kScaleCount], percent[kScaleCount], ia, iv;
};

template <size_t N>
void Put(char (&to)[N], const std::string& from) {
  size_t n = std::min(from.size(), N - 1);
  std::memcpy(to, from.data(), n);
  to[n] = 0;
}

}  // namespace

RecordStore::~RecordStore() {
  if (file_) std::fclose(file_);
}

bool RecordStore::Open(std::string* error) {
  errno = 0;
  file_ = TemporaryFile();
  if (!file_)
    *error = Format(_("cannot make a temporary file in %s: %s"), TemporaryFolder().c_str(), std::strerror(errno));
  return file_ != nullptr;
}

void RecordStore::Append(const Protocol& p, int file) {
  Record r{};
  r.file = file;
  r.number = p.number;
  r.line = p.line;
  Put(r.name, p.subjectName);
  Put(r.profession, p.profession);
  Put(r.birthYear, p.birthYear);
  Put(r.sexWord, p.sexWord);
  Put(r.testDate, p.testDate);
  r.date = p.date;
  r.age = static_cast<int16_t>(p.age);
  r.dated = p.dated;
  r.male = p.male;
  std::memcpy(r.answers, p.answers, sizeof r.answers);
  std::memcpy(r.raw, p.raw, sizeof r.raw);
  std::memcpy(r.percent, p.percent, sizeof r.percent);
  r.ia = p.ia;
  r.iv = p.iv;
  std::fwrite(&r, sizeof r, 1, file_);
  count_++;
}

bool RecordStore::Written(std::string* error) {
  // A record that did not reach the file (its file system full) is told
  // before anything is read back.
  if (std::fflush(file_) != 0 || std::ferror(file_)) {
    *error = Format(_("its temporary file in %s failed: %s"), TemporaryFolder().c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

bool RecordStore::Load(uint32_t index, Protocol* p, int* file) {
  Record r;
  if (std::fseek(file_, static_cast<long>(index * sizeof r), SEEK_SET) != 0 ||
      std::fread(&r, sizeof r, 1, file_) != 1) {
    failed_ = true;
    *p = Protocol{};
    *file = 0;
    return false;
  }
  *file = r.file;
  p->number = r.number;
  p->line = static_cast<long>(r.line);
  p->subjectName = r.name;
  p->profession = r.profession;
  p->birthYear = r.birthYear;
  p->sexWord = r.sexWord;
  p->testDate = r.testDate;
  p->date = r.date;
  p->age = r.age;
  p->dated = r.dated;
  p->male = r.male;
  std::memcpy(p->answers, r.answers, sizeof r.answers);
  std::memcpy(p->raw, r.raw, sizeof r.raw);
  std::memcpy(p->percent, r.percent, sizeof r.percent);
  p->ia = r.ia;
  p->iv = r.iv;
  return true;
}

bool RecordStore::Failed() const { return failed_ || (file_ && std::ferror(file_)); }

}  // namespace report
