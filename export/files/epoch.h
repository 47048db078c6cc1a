// SOURCE_DATE_EPOCH: a reproducible build's fixed time, seconds since 1970,
// meant as UTC. The report's date and the workbook's and the SPSS data
// file's creation times come from it, so that the same input gives the
// same bytes.
#pragma once

#include <cstdlib>
#include <cstring>
#include <ctime>

// The time it sets; 0 when it is unset or not a whole number of seconds.
inline std::time_t SourceDateEpoch() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (!epoch || !*epoch || std::strlen(epoch) > 18 || std::strspn(epoch, "0123456789") != std::strlen(epoch)) return 0;
  return static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
}
