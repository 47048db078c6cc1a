// A compiled gettext catalogue (.mo) read from memory: what the Windows
// build speaks Russian with, and what the report's always-Russian texts
// come from on every platform. The bytes stay the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class MoCatalog {
 public:
  // False, and the catalogue stays empty, when the bytes are no .mo file
  // or a table in it points outside them.
  bool Load(std::string_view bytes);
  bool empty() const { return count_ == 0; }

  // The translation, or nullptr when the catalogue has none (an empty one
  // counts as none, as msgfmt writes no untranslated entries anyway).
  const char* Find(const char* msgid) const;
  // The form for n by the catalogue's Plural-Forms, or nullptr.
  const char* FindPlural(const char* msgid, unsigned long n) const;

  // The header's Plural-Forms expression evaluated for n; 0 or 1 by the
  // English rule when the header has none.
  unsigned long PluralIndex(unsigned long n) const;

 private:
  // Index of msgid in the sorted table, or -1.
  long Search(const char* msgid) const;
  std::string_view String(uint32_t table, uint32_t i) const;
  uint32_t Word(size_t at) const;

  std::string_view bytes_;
  bool swapped_ = false;
  uint32_t count_ = 0, originals_ = 0, translations_ = 0;
  std::string_view plural_;       // the expression after "plural="
  unsigned long forms_ = 2;        // nplurals
};

// Evaluates a Plural-Forms expression (C's operators on unsigned long, the
// variable n). False when it does not parse; a division by zero gives 0.
bool EvaluatePlural(std::string_view expression, unsigned long n, unsigned long* value);
