// The page to hand over (--handout FILE): one A4 page per subject, for the
// subject, a parent or a teacher. The name, the date, the profile in words
// and bars, the levels where norms cover the subject and what each scale
// means; no answers, codes, files or lines; a line for the psychologist.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export/report/records.h"
#include "export/report/report.h"
#include "export/write/sink.h"

class HandoutSink : public Sink {
 public:
  HandoutSink(Output* output, ReportSettings settings);

  bool Open(std::string* error) override { return records_.Open(error); }
  void BeginFile(std::string_view file) override { files_.emplace_back(file); }
  void Add(const Protocol& p) override { records_.Append(p, static_cast<int>(files_.size()) - 1); }
  bool Finish(Outputs& outputs, std::string* error) override;

 private:
  ReportSettings settings_;
  report::RecordStore records_;
  std::vector<std::string> files_;
};
