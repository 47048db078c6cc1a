#include "export/read/linereader.h"

#include <cerrno>
#include <cstring>

bool LineReader::Fill() {
  pos_ = 0;
  errno = 0;
  len_ = std::fread(buf_, 1, sizeof buf_, file_);
  if (len_ == 0 && std::ferror(file_)) error_ = errno;
  return len_ > 0;
}

bool LineReader::Next() {
  if (!Split()) return false;
  number_++;
  Recode();
  return true;
}

// A protocol's first line in an encoding tells the encoding of the lines
// from it on, up to a first line in another: an editor saved the file
// again, and the program may have appended to it since.
void LineReader::Recode() {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  std::string_view title = lineView_;
  // Not only the first line: two files put together with cat bring the
  // second one's mark along.
  if (title.substr(0, kBom.size()) == kBom) title.remove_prefix(kBom.size());
  Encoding e;
  if (!overlong_ && IsTitleIn(title, &e)) {
    if (e == Encoding::kUtf8) lineView_ = tailView_ = title;
    if (e != encoding_ && onEncoding) onEncoding(e, titles_ == 0);
    encoding_ = e;
    titles_++;
  }
  if (encoding_ == Encoding::kCp866) return;
  converted_.clear();
  AppendCp866(converted_, lineView_, encoding_);
  if (overlong_) {
    convertedTail_.clear();
    AppendCp866(convertedTail_, tailView_, encoding_);
  }
  lineView_ = converted_;
  tailView_ = overlong_ ? std::string_view(convertedTail_) : lineView_;
}

// The next line as it stands in the file, without its line end.
bool LineReader::Split() {
  // Most lines stand whole in the buffer: they are read where they are.
  const char* start = buf_ + pos_;
  const char* nl = pos_ < len_ ? static_cast<const char*>(std::memchr(start, '\n', len_ - pos_)) : nullptr;
  if (nl) {
    size_t n = static_cast<size_t>(nl - start);
    pos_ += n + 1;
    if (n > 0 && start[n - 1] == '\r') n--;
    overlong_ = n > kMaxLine;
    lineView_ = std::string_view(start, overlong_ ? kMaxLine : n);
    tailView_ = overlong_ ? std::string_view(start + n - kMaxLine, kMaxLine) : lineView_;
    return true;
  }
  line_.clear();
  tail_.clear();
  overlong_ = false;
  bool any = false;
  for (;;) {
    if (pos_ == len_ && !Fill()) {
      if (!any || failed()) return false;
      break;
    }
    any = true;
    const char* start = buf_ + pos_;
    const char* nl = static_cast<const char*>(std::memchr(start, '\n', len_ - pos_));
    size_t n = nl ? static_cast<size_t>(nl - start) : len_ - pos_;
    size_t room = kMaxLine + 1 - line_.size();  // one over, to see a CR at the limit
    if (n > room) overlong_ = true;
    line_.append(start, n < room ? n : room);
    // The end of a long line too, one over for the CR, the kept bytes flat.
    tail_.append(start, n);
    if (tail_.size() > kMaxLine + 1) tail_.erase(0, tail_.size() - (kMaxLine + 1));
    pos_ += n;
    if (nl) {
      pos_++;
      break;
    }
  }
  if (!line_.empty() && line_.back() == '\r' && !overlong_) line_.pop_back();
  if (!tail_.empty() && tail_.back() == '\r') tail_.pop_back();
  if (tail_.size() > kMaxLine) tail_.erase(0, tail_.size() - kMaxLine);
  if (line_.size() > kMaxLine) {
    line_.resize(kMaxLine);
    overlong_ = true;
  }
  lineView_ = line_;
  tailView_ = overlong_ ? std::string_view(tail_) : lineView_;
  return true;
}
