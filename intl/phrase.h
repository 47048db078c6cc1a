// A message kept to be said later in either language: the report's list of
// what was left out is Russian whatever the locale, standard error speaks
// the user's. Its msgid is marked with N_() and is a printf format whose
// every directive is %s (or %N$s, for a translation that orders them
// otherwise); the arguments are kept as text, a number written as digits.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class Phrase {
 public:
  Phrase() = default;
  template <class... Args>
  explicit Phrase(const char* id, const Args&... args) : id_(id) {
    (Add(args), ...);
  }

  bool empty() const { return id_ == nullptr; }
  std::string Said() const;     // in the user's language
  std::string Russian() const;  // in Russian

 private:
  // A phrase as an argument is said in the same language as this one.
  template <class T>
  void Add(const T& v) {
    if constexpr (std::is_same_v<T, Phrase>) {
      nested_.push_back(args_.size());
      phrases_.push_back(v);
      args_.emplace_back();
    } else if constexpr (std::is_integral_v<T>) {
      args_.push_back(std::to_string(v));
    } else {
      args_.emplace_back(v);
    }
  }
  std::string In(bool russian) const;

  const char* id_ = nullptr;
  std::vector<std::string> args_;
  std::vector<size_t> nested_;  // which of args_ are phrases_
  std::vector<Phrase> phrases_;
};

// format with its %s and %N$s directives replaced by args, in order or by
// number; %% is a percent sign. A directive without an argument is left out.
std::string FillIn(std::string_view format, const std::vector<std::string>& args);
