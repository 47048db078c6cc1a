/*
 * Lets tests run program logic without a terminal: a presenter attaches itself on construction,
 * hands out scripted keys, notes the screen at each key wait and throws when the script is spent,
 * which RunScript turns into a test failure. Helpers around it convert text, build key scripts and
 * handle test files. The attached presenter, the current directory and the environment belong to
 * the whole process, so scripted presenters and temporary folders must be destroyed in the reverse
 * order of their creation.
 */
#include "tests/harness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "console/cp866.h"
#include "scoring/protofile.h"

namespace {

// Recovery copies of the protocols that tests leave unsaved go to a folder
// of the test program's own (also for the programs it starts, which
// inherit it), never to the user's, and go with it.
struct OwnStateFolder {
  std::filesystem::path path;
  OwnStateFolder() {
    std::error_code ec;
    path = std::filesystem::temp_directory_path(ec) / ("aggression-state-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path, ec);
#ifdef _WIN32
    _putenv_s("LOCALAPPDATA", path.string().c_str());
#else
    // The final 1 replaces a value already in the environment, which would otherwise stay in
    // force.
    setenv("XDG_STATE_HOME", path.c_str(), 1);
#endif
  }
  ~OwnStateFolder() {
    std::error_code ec;
    if (getpid() == owner) std::filesystem::remove_all(path, ec);  // not by a child that exits
  }
  // Initialised before the constructor body runs. A forked child inherits the parent's number, so
  // the comparison with its own getpid() fails there and the folder stays for the parent.
  int owner = getpid();
};
const OwnStateFolder ownStateFolder;

}  // namespace

std::string RecoveryFile() {
  return (ownStateFolder.path / kRecoveryFolder / kRecoveryName).string();
}

std::string Recovered() {
  std::ifstream in(RecoveryFile(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

ScriptPresenter::ScriptPresenter(std::vector<KeyCode> k) : keys(std::move(k)) {
  previous = AttachPresenter(this);
}

ScriptPresenter::~ScriptPresenter() { AttachPresenter(previous); }

void ScriptPresenter::Show(const Screen& screen) {
  if (onShow) onShow(screen);
  if (keepWaits) shown = screen;
}

KeyCode ScriptPresenter::ReadKey() {
  // Recorded before the check for a spent script, so the wait that found no key is kept as well:
  // two keys and a third call leave three waits and next at 2.
  if (keepWaits) waits.push_back(Wait{shown, beeps});
  if (next >= keys.size()) throw ScriptExhausted{};
  return keys[next++];
}

bool RunScript(ScriptPresenter& p, const std::function<void()>& fn) {
  ConSetMode(3);
  try {
    fn();
  } catch (const ScriptExhausted&) {
    ADD_FAILURE() << "the key script ran out after " << p.next << " keys";
    return false;
  }
  return true;
}

std::string Text(const Screen& s, int row, int col, int count) {
  std::string out;
  // Row and column count from 1, the cells from 0. The text stops at the right edge: on 80
  // columns, col 74 with count 10 gives 7 characters.
  for (int i = 0; i < count && col + i <= kScreenCols; i++)
    out += static_cast<char>(s.cells[row - 1][col - 1 + i].code);
  return out;
}

std::string Utf8(const std::string& bytes) {
  std::string out;
  char utf8[4];
  for (unsigned char b : bytes) {
    char32_t c = (b == 10 || b == 13 || b == 12) ? b : cp866::kGlyphs[b];
    out.append(utf8, cp866::EncodeUtf8(c, utf8));
  }
  return out;
}

std::string Cp866(const std::string& utf8) {
  std::string out;
  // The loop has no step of its own: DecodeUtf8 moves i past each sequence.
  for (std::size_t i = 0; i < utf8.size();)
    out += static_cast<char>(cp866::FromUnicode(cp866::DecodeUtf8(utf8.c_str(), i)));
  return out;
}

std::string RowUtf8(const Screen& s, int row) { return Utf8(Text(s, row, 1, kScreenCols)); }

TempDir::TempDir() {
  previous = std::filesystem::current_path().string();
  // A new name until one is free: no mkdtemp on every platform.
  std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device random;
  std::error_code ec;
  for (;;) {
    std::filesystem::path p = base / ("aggression-test-" + std::to_string(random()));
    // False without an error means the name is taken, so another is tried; an error could recur
    // with each new name and must end the loop.
    if (std::filesystem::create_directory(p, ec)) {
      path = p.string();
      break;
    }
    if (ec) std::abort();  // no temporary folder to be had
  }
  std::filesystem::current_path(path);
}

TempDir::~TempDir() {
  std::filesystem::current_path(previous);
  std::error_code ec;
  // A test may have taken write access away, and without it the folder's entries cannot be
  // removed.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path, ec);
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::Exists(const std::string& name) const {
  return std::filesystem::exists(path + "/" + name);
}

long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value)
    if (name == "rchar:") return value;
  return -1;
}

std::vector<KeyCode> Typed(const std::string& cp866) {
  std::vector<KeyCode> keys;
  for (unsigned char c : cp866) keys.push_back(c);
  return keys;
}

std::vector<KeyCode> Entered(const std::string& cp866) { return Typed(cp866) + std::vector<KeyCode>{key::kEnter}; }

std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const SubjectValues& SampleValues() {
  static const SubjectValues values = {"Пробная Запись"_cp, "инженер-технолог"_cp, "1961", "М"_cp, "15.04.1999"};
  return values;
}

std::vector<KeyCode> SampleForm() {
  std::vector<KeyCode> keys;
  for (const std::string& v : SampleValues()) keys = keys + Entered(v);
  return keys;
}

std::string Fixture(const std::string& name) {
  std::ifstream in(AI_SOURCE_DIR "/tests/fixtures/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string SampleProtocol() { return Fixture("sample-protocol.txt"); }

std::vector<std::string> SampleProtocolLines() {
  std::vector<std::string> lines;
  std::string s = SampleProtocol();
  // Text after the last CR LF is dropped, unlike in Split: "a\r\nb" gives only "a".
  for (size_t at = 0, nl; (nl = s.find("\r\n", at)) != std::string::npos; at = nl + 2)
    lines.push_back(s.substr(at, nl - at));
  return lines;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Empty parts are kept: "a,,b" cut at "," gives "a", "" and "b", and a trailing separator leaves a
// last empty part. by must not be empty, or at would never advance.
std::vector<std::string> Split(const std::string& s, const std::string& by) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (size_t next; (next = s.find(by, at)) != std::string::npos; at = next + by.size())
    parts.push_back(s.substr(at, next - at));
  parts.push_back(s.substr(at));
  return parts;
}

// Closes the quotes before each apostrophe, adds it escaped and opens them again: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
