// Headless harness: runs real program logic against the screen model with
// a script of keys, and keeps the screen as it stood at every key wait.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "console/presenter.h"
#include "console/screen.h"

// Thrown out of ReadKey when the script has no key left, so that a test
// whose screen waits for more keys fails instead of hanging.
struct ScriptExhausted {};

struct Wait {
  Screen screen;  // as the terminal would show it while the key is awaited
  int beeps;      // beeps so far
};

// The one scripted presenter: hands out keys and records the screen at
// every key wait. A long script can keep no screens and look at each one
// shown instead.
class ScriptPresenter : public Presenter {
 public:
  explicit ScriptPresenter(std::vector<KeyCode> keys);
  ~ScriptPresenter() override;

  void Show(const Screen& screen) override;
  KeyCode ReadKey() override;
  void Beep() override { beeps++; }

  std::vector<KeyCode> keys;
  size_t next = 0;
  std::vector<Wait> waits;
  int beeps = 0;
  bool keepWaits = true;
  std::function<void(const Screen&)> onShow;  // called for every screen shown

 private:
  Screen shown{};
  Presenter* previous;
};

// Runs fn with the keys scripted on a fresh screen (mode 3 set). Returns
// false, after recording a test failure, when the script ran out.
bool RunScript(ScriptPresenter& p, const std::function<void()>& fn);

// count CP866 bytes of the screen from (row, col), screen coordinates.
std::string Text(const Screen& s, int row, int col, int count);
// A whole screen row as UTF-8, for failure messages.
std::string RowUtf8(const Screen& s, int row);
// CP866 bytes to UTF-8, and UTF-8 text to CP866.
std::string Utf8(const std::string& cp866);
std::string Cp866(const std::string& utf8);

// Key scripts: every byte of CP866 text a key; text and Enter; two
// scripts one after the other.
std::vector<KeyCode> Typed(const std::string& cp866);
std::vector<KeyCode> Entered(const std::string& cp866);
std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b);

// The sample subject (name, profession, year, sex, date; CP866), the five
// fields as typed into the form, and tests/fixtures/sample-protocol.txt,
// the protocol its administration with odd items yes appends.
using SubjectValues = std::array<std::string, 5>;
const SubjectValues& SampleValues();
std::vector<KeyCode> SampleForm();
std::string Fixture(const std::string& name);
std::string SampleProtocol();
// The sample protocol's 30 lines, without their CR LF.
std::vector<std::string> SampleProtocolLines();

// Writes bytes to the file at path, replacing it.
void WriteFile(const std::string& path, const std::string& bytes);
// s cut at every occurrence of by.
std::vector<std::string> Split(const std::string& s, const std::string& by);

// s in single quotes for a POSIX shell.
std::string Quote(const std::string& s);

// Bytes this process has read through read() so far (/proc/self/io):
// shows that a step seeks instead of scanning a large file.
long long BytesRead();

// Another program holding the whole-file write lock on path (made if
// missing) for ms milliseconds; returns its pid once it holds the lock,
// or -1. The caller kills and reaps it.
int HoldWriteLock(const std::string& path, int ms);  // POSIX: harness_posix.cpp

// A folder with the locale ru_RU.UTF-8 compiled by localedef, for LOCPATH
// (made once per test program; "" when localedef cannot make it). POSIX.
const std::string& RussianLocales();
// "LOCPATH=... LC_ALL=ru_RU.UTF-8 " to put before a command, so that it
// runs in the Russian locale; "" when there is none.
std::string InRussian();

// Where this test program's recovery copies of unsaved protocols go: a
// folder of its own, set for it and the programs it starts.
std::string RecoveryFile();
std::string Recovered();  // its bytes, "" when it is missing

// Makes a fresh temporary directory the current one for the test's life,
// so that protokol.txt lands there.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string path;
  std::string Read(const std::string& name) const;  // whole file, "" if missing
  bool Exists(const std::string& name) const;

 private:
  std::string previous;
};
