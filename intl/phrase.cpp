#include "intl/phrase.h"

#include "intl/texts.h"

std::string FillIn(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); i++) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    if (format[i + 1] == '%') {
      out += '%';
      i++;
      continue;
    }
    size_t j = i + 1, n = 0;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') n = n * 10 + (format[j++] - '0');
    size_t index = next;
    if (j > i + 1 && j < format.size() && format[j] == '$') {
      index = n - 1;
      j++;
    } else {
      j = i + 1;
      next++;
    }
    if (j < format.size() && format[j] == 's') {
      if (index < args.size()) out += args[index];
      i = j;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::string Phrase::In(bool russian) const {
  if (!id_) return std::string();
  std::vector<std::string> args = args_;
  for (size_t i = 0; i < nested_.size(); i++) args[nested_[i]] = russian ? phrases_[i].Russian() : phrases_[i].Said();
  return FillIn(russian ? RussianText(id_) : Text(id_), args);
}

std::string Phrase::Said() const { return In(false); }

std::string Phrase::Russian() const { return In(true); }
