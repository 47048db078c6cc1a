// Reads protocols from a protocol file: the 30-line blocks the program
// appends, checked line by line and rescored from their answer tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/subject.h"
#include "export/read/dates.h"
#include "export/read/linereader.h"
#include "intl/phrase.h"
#include "scoring/scalekey.h"

struct Protocol {
  int number;  // among the protocol starts in the file, from 1
  long line;   // of its first line
  // Header fields as CP866 text; sexWord is "Мужской" or "Женский".
  std::string subjectName, profession, birthYear, sexWord, testDate;
  // What every output takes from those fields, read from them once: the
  // test date where it is a day of the calendar (dated), the age at
  // testing (kNoAge: unknown), the sex.
  CalendarDate date;
  bool dated;
  int age;
  bool male;
  int16_t answers[kItemCount];
  int16_t raw[kScaleCount];
  int16_t percent[kScaleCount];
  int16_t ia, iv;
};

// The protocol's subject fields, in the order of kSubjectFields.
inline std::array<const std::string*, kSubjectFieldCount> SubjectFieldValues(const Protocol& p) {
  return {&p.subjectName, &p.profession, &p.birthYear, &p.sexWord, &p.testDate};
}

// A block that is not a whole, consistent protocol. Lines first..last of
// the file were skipped because of it.
struct Damage {
  int number;  // of the protocol it belongs to; 0 for lines outside any
  long line;   // where the fault shows
  Phrase what;
  long first, last;
  std::string name;  // the subject's, UTF-8, when its line could be read
};

class ProtocolReader {
 public:
  explicit ProtocolReader(LineReader& in) : in_(in) {}

  enum Result { kProtocol, kDamage, kEnd };

  // The next protocol, or the next damaged or foreign block, or the end of
  // the file. After a damaged block reading goes on at the next line that
  // starts a protocol, or that ends with a protocol's first line and is
  // followed by its second: one that was appended to a file whose last line
  // had been cut off.
  Result Next(Protocol* p, Damage* d);

  // What was amiss with the protocol Next just gave though it is whole
  // (its form feed has no line end, and the next protocol begins behind
  // it); empty when nothing was.
  const Phrase& warning() const { return warning_; }

 private:
  bool Fetch();
  bool AtStart() const;
  bool Glued() const;
  bool FeedThenTitle() const;
  Phrase Check(int n, std::string_view s, Protocol* p, int16_t* raw);
  void SkipToStart(Damage* d);

  LineReader& in_;
  bool held_ = false;  // the current line is not used up yet
  bool glued_ = false;  // and it is the second line of a protocol glued to a fragment
  bool endsInTitle_ = false;  // the current line ends in the first title line, behind more
  bool afterTitle_ = false;   // and so did the one before
  bool behindFeed_ = false;  // the current line is a protocol's first, behind the last one's form feed
  Phrase warning_;
  int starts_ = 0;
};
