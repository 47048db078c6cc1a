// Data that cannot be right though the protocol is whole: a test date that
// is no date, a birth year after the test, an age at testing no one taking
// this questionnaire has. Such a protocol is exported as read; the run
// names what is amiss, so that the record can be corrected.
#pragma once

#include <vector>

#include "export/read/protocol_reader.h"
#include "intl/phrase.h"

// The youngest and oldest plausible ages at testing, in whole years.
constexpr int kYoungestPlausible = 5;
constexpr int kOldestPlausible = 100;

// What is amiss with p's fields, each a phrase of its own; empty when
// nothing is.
std::vector<Phrase> Implausible(const Protocol& p);
