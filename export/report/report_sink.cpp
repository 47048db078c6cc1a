#include "export/report/report_sink.h"

bool ReportSink::Finish(Outputs& outputs, std::string* error) {
  auto openPart = [&](const std::string& path, std::string* why) -> std::FILE* {
    Output* part = outputs.AddMade(path, "report's subjects' file", why);
    return part ? part->stream() : nullptr;
  };
  if (!report_.Write(output()->stream(), output()->name(), openPart, error)) return false;
  // An earlier report's pages beyond this one's go as the outputs are put
  // in place, in the same step.
  report_.StaleParts([&](const std::string& page) { outputs.RemoveOnCommit(page); });
  return true;
}
