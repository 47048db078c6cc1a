// The report as one of the run's sinks: the protocols go to HtmlReport as
// they come; at the end it writes its file, and past
// HtmlReport::kOneFileSubjects subjects the subjects' files beside it,
// which are outputs of the run like the others.
#pragma once

#include <string>
#include <string_view>

#include "export/report/report.h"
#include "export/write/sink.h"

class ReportSink : public Sink {
 public:
  ReportSink(Output* output, const ReportSettings& settings) : Sink(output), report_(settings) {}

  bool Open(std::string* error) override { return report_.Open(error); }
  void BeginFile(std::string_view file) override { report_.BeginFile(file); }
  void Add(const Protocol& p) override { report_.Add(p); }
  void Skipped(LeftOut kind, std::string_view file, long line, std::string_view why) override {
    report_.LeaveOut(kind, file, line, why);
  }
  void Warned(std::string_view file, long line, std::string_view why) override { report_.Warn(file, line, why); }
  bool Finish(Outputs& outputs, std::string* error) override;
  void Committed() override { report_.RemoveEmptyPartsFolder(); }

 private:
  HtmlReport report_;
};
