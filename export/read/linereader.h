// Reads a file line by line through a fixed buffer, so that memory stays
// flat however long the file, or a line in it, is. Lines come as CP866,
// whichever encoding the file was saved in (encoding.h).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "export/read/encoding.h"

class LineReader {
 public:
  // Longest line kept; protocol lines are at most 75 characters.
  static constexpr size_t kMaxLine = 256;

  explicit LineReader(std::FILE* file) : file_(file) {}

  // Moves to the next line. A line ends at LF; a CR before it is dropped,
  // so CR LF and bare LF files read alike. The last line needs no line end.
  // Returns false at the end of the file or on a read error. A protocol's
  // first line in another encoding (a UTF-8 one may begin with a byte
  // order mark, at the file's start or where another file was put behind)
  // has it and the lines behind it read in that encoding.
  bool Next();

  // Called when a line changes the encoding: whole when no protocol's
  // first line came before it in the file.
  std::function<void(Encoding e, bool whole)> onEncoding;

  std::string_view line() const { return lineView_; }
  long number() const { return number_; }      // of the current line, from 1
  bool overlong() const { return overlong_; }  // line() holds its start only
  // The line's last kMaxLine bytes at most; all of it when not overlong.
  std::string_view tail() const { return tailView_; }
  bool failed() const { return std::ferror(file_) != 0; }
  int error() const { return error_; }  // errno of the failed read

 private:
  bool Fill();
  bool Split();
  void Recode();

  std::FILE* file_;
  char buf_[1 << 16];
  size_t pos_ = 0, len_ = 0;
  // A line that runs past the buffer's end is gathered here.
  std::string line_;
  std::string tail_;
  std::string_view lineView_, tailView_;  // in the buffer or the strings above
  Encoding encoding_ = Encoding::kCp866;
  int titles_ = 0;  // protocols' first lines so far, in any encoding
  std::string converted_, convertedTail_;  // the line and its tail as CP866
  long number_ = 0;
  bool overlong_ = false;
  int error_ = 0;
};
