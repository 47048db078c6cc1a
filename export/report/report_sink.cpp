#include "export/report/report_sink.h"

bool ReportSink::Finish(Outputs& outputs, std::string* error) {
  auto openPart = [&](const std::string& path, std::string* why) -> std::FILE* {
    Output* part = outputs.AddMade(path, "report's subjects' file", why);
    return part ? part->stream() : nullptr;
  };
  return report_.Write(output()->stream(), output()->name(), openPart, error);
}
