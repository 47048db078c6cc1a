#include "intl/catalog.h"

#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kMagicSwapped = 0xde120495;

uint32_t Swap(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24); }

// Recursive descent over the expression's text, by C's precedence:
// ?: || && == != < > <= >= + - * / % ! and parentheses.
class Plural {
 public:
  Plural(std::string_view text, unsigned long n) : text_(text), n_(n) {}

  bool Run(unsigned long* value) {
    *value = Conditional();
    Space();
    return ok_ && at_ == text_.size();
  }

 private:
  void Space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n')) at_++;
  }
  bool Take(std::string_view op) {
    Space();
    if (text_.substr(at_, op.size()) != op) return false;
    // "<" is not the start of "<=", nor "!" of "!=", nor "=" a lone one.
    if (op.size() == 1 && at_ + 1 < text_.size() && text_[at_ + 1] == '=' && (op == "<" || op == ">" || op == "!"))
      return false;
    at_ += op.size();
    return true;
  }

  unsigned long Conditional() {
    unsigned long c = Or();
    if (!Take("?")) return c;
    unsigned long a = Conditional();
    if (!Take(":")) ok_ = false;
    unsigned long b = Conditional();
    return c ? a : b;
  }
  unsigned long Or() {
    unsigned long v = And();
    while (Take("||")) {
      unsigned long r = And();
      v = v || r;
    }
    return v;
  }
  unsigned long And() {
    unsigned long v = Equality();
    while (Take("&&")) {
      unsigned long r = Equality();
      v = v && r;
    }
    return v;
  }
  unsigned long Equality() {
    unsigned long v = Relation();
    for (;;) {
      if (Take("=="))
        v = v == Relation();
      else if (Take("!="))
        v = v != Relation();
      else
        return v;
    }
  }
  unsigned long Relation() {
    unsigned long v = Sum();
    for (;;) {
      if (Take("<="))
        v = v <= Sum();
      else if (Take(">="))
        v = v >= Sum();
      else if (Take("<"))
        v = v < Sum();
      else if (Take(">"))
        v = v > Sum();
      else
        return v;
    }
  }
  unsigned long Sum() {
    unsigned long v = Product();
    for (;;) {
      if (Take("+"))
        v += Product();
      else if (Take("-"))
        v -= Product();
      else
        return v;
    }
  }
  unsigned long Product() {
    unsigned long v = Unary();
    for (;;) {
      char op = Take("*") ? '*' : Take("/") ? '/' : Take("%") ? '%' : 0;
      if (!op) return v;
      unsigned long r = Unary();
      v = op == '*' ? v * r : r == 0 ? 0 : op == '/' ? v / r : v % r;
    }
  }
  unsigned long Unary() {
    if (Take("!")) return !Unary();
    if (Take("(")) {
      unsigned long v = Conditional();
      if (!Take(")")) ok_ = false;
      return v;
    }
    Space();
    if (at_ < text_.size() && text_[at_] == 'n') {
      at_++;
      return n_;
    }
    if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') {
      ok_ = false;
      return 0;
    }
    unsigned long v = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') v = v * 10 + (text_[at_++] - '0');
    return v;
  }

  std::string_view text_;
  unsigned long n_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

bool EvaluatePlural(std::string_view expression, unsigned long n, unsigned long* value) {
  return Plural(expression, n).Run(value);
}

uint32_t MoCatalog::Word(size_t at) const {
  uint32_t v;
  std::memcpy(&v, bytes_.data() + at, sizeof v);
  return swapped_ ? Swap(v) : v;
}

std::string_view MoCatalog::String(uint32_t table, uint32_t i) const {
  size_t entry = table + size_t{i} * 8;
  return bytes_.substr(Word(entry + 4), Word(entry));
}

bool MoCatalog::Load(std::string_view bytes) {
  *this = MoCatalog();
  if (bytes.size() < 28) return false;
  bytes_ = bytes;
  uint32_t magic = Word(0);
  if (magic == kMagicSwapped) {
    swapped_ = true;
  } else if (magic != kMagic) {
    *this = MoCatalog();
    return false;
  }
  uint32_t count = Word(8), originals = Word(12), translations = Word(16);
  // Both tables, and every string with its terminating NUL, inside the bytes.
  auto inside = [&](uint32_t table) {
    if (table > bytes.size() || (bytes.size() - table) / 8 < count) return false;
    for (uint32_t i = 0; i < count; i++) {
      size_t entry = table + size_t{i} * 8;
      uint32_t length = Word(entry), offset = Word(entry + 4);
      if (offset >= bytes.size() || bytes.size() - offset <= length || bytes[offset + length] != '\0') return false;
    }
    return true;
  };
  if (!inside(originals) || !inside(translations)) {
    *this = MoCatalog();
    return false;
  }
  count_ = count;
  originals_ = originals;
  translations_ = translations;

  // The header, the translation of "": nplurals=N; plural=EXPRESSION;
  long header = Search("");
  if (header >= 0) {
    std::string_view h = String(translations_, header);
    size_t p = h.find("Plural-Forms:");
    if (p != std::string_view::npos) {
      std::string_view line = h.substr(p, h.find('\n', p) - p);
      size_t f = line.find("nplurals=");
      if (f != std::string_view::npos) {
        unsigned long forms = 0;
        for (f += 9; f < line.size() && line[f] >= '0' && line[f] <= '9'; f++) forms = forms * 10 + (line[f] - '0');
        if (forms > 0) forms_ = forms;
      }
      size_t e = line.find("plural=");
      if (e != std::string_view::npos) {
        std::string_view x = line.substr(e + 7);
        plural_ = x.substr(0, x.find(';'));
      }
    }
  }
  return true;
}

long MoCatalog::Search(const char* msgid) const {
  // msgfmt sorts the originals by their bytes; a plural entry's original is
  // "singular\0plural", which compares by its singular.
  long low = 0, high = static_cast<long>(count_) - 1;
  while (low <= high) {
    long mid = low + (high - low) / 2;
    int c = std::strcmp(msgid, String(originals_, mid).data());
    if (c == 0) return mid;
    if (c < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return -1;
}

const char* MoCatalog::Find(const char* msgid) const {
  long i = Search(msgid);
  if (i < 0) return nullptr;
  std::string_view t = String(translations_, i);
  return t.empty() ? nullptr : t.data();
}

unsigned long MoCatalog::PluralIndex(unsigned long n) const {
  unsigned long index;
  if (plural_.empty() || !EvaluatePlural(plural_, n, &index)) index = n != 1;
  return index;
}

const char* MoCatalog::FindPlural(const char* msgid, unsigned long n) const {
  long i = Search(msgid);
  if (i < 0) return nullptr;
  std::string_view forms = String(translations_, i);
  unsigned long index = PluralIndex(n);
  if (index >= forms_) index = 0;
  // The forms one after another, each ended by a NUL.
  size_t at = 0;
  for (unsigned long k = 0; k < index; k++) {
    size_t end = forms.find('\0', at);
    if (end == std::string_view::npos) return nullptr;
    at = end + 1;
  }
  if (at >= forms.size() && index > 0) return nullptr;
  const char* form = forms.data() + at;
  return *form ? form : nullptr;
}
