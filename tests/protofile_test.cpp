// protokol.txt under failure, size and a second writer.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp866.h"
#include "data/subject.h"
#include "scoring/protocol.h"
#include "scoring/protofile.h"
#include "scoring/textscreen.h"
#include "tests/harness.h"
#include "tests/sample_subject.h"

namespace {

void Write(const SubjectRecord& r) {
  ScriptPresenter p({key::kEsc, key::kEsc});
  RunScript(p, [&] { WriteProtocol(r, OddYes()); });
}

ProtocolText Composed(const SubjectRecord& r) {
  ProtocolText text;
  ComposeProtocol(text, r, OddYes());
  return text;
}

std::string Bytes(const ProtocolText& text) { return std::string(text.bytes, text.length); }

// What one append and one administration's protocol step in a child
// process report back.
struct Outcome {
  bool finished;  // within the time allowed
  AppendFault fault;
  int32_t start;  // protocolStart after the protocol step
  bool warned;    // the protocol screen said it was not saved
  bool shown;     // and it showed the protocol
  bool waiting;   // the screen said that it waits for the file before that
  bool copiedFirst;  // and by then the recovery copy held the protocol
  char warning[80];  // the warning line's text (CP866), behind its first words
};

// Whether the screen shows text on some row.
bool OnScreen(const Screen& s, const std::string& text) {
  for (int r = 1; r <= kScreenRows; r++)
    if (Text(s, r, 1, kScreenCols).find(text) != std::string::npos) return true;
  return false;
}

void FreshRecovery() { std::filesystem::remove(RecoveryFile()); }

// Notes whether the screen, brought up to date outside a key wait, said
// that the append waits for the file.
class WatchingPresenter : public ScriptPresenter {
 public:
  using ScriptPresenter::ScriptPresenter;
  void Poll() override {
    if (Text(ConScreen(), 24, 4, 24) != "ОЖИДАНИЕ protokol.txt: ф"_cp || sawWaiting) return;
    sawWaiting = true;
    copiedFirst = Recovered() == Bytes(Composed(Subject("Пробная Запись"_cp)));
  }
  bool sawWaiting = false;
  bool copiedFirst = false;
};

// Runs prepare (privileges, limits), then one AppendProtocol (unless
// appendFirst is false) and one WriteProtocol in a child, so a hang or a
// changed identity cannot affect the test process.
Outcome WriteInChild(const std::function<bool()>& prepare, bool appendFirst = true) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Outcome o{};
    if (prepare()) {
      SubjectRecord r = Subject("Пробная Запись"_cp);
      AppendFault fault = appendFirst ? AppendProtocol(Composed(r)).fault : AppendFault::kNone;
      protocolStart = 77;
      // Esc, and where the protocol was not saved Yes to leaving it so.
      WatchingPresenter p({key::kEsc, key::kLeft, key::kEnter});
      RunScript(p, [&] {
        ConSetWindow(2, 3, 24, 79);  // as the last item leaves it
        WriteProtocol(r, OddYes());
      });
      bool warned = !p.waits.empty() && Text(p.waits[0].screen, 24, 4, 19) == "ПРОТОКОЛ НЕ ЗАПИСАН"_cp;
      bool shown = !p.waits.empty() && OnScreen(p.waits[0].screen, "Испытуемый: Пробная Запись"_cp);
      o = Outcome{true, fault, protocolStart, warned, shown, p.sawWaiting, p.copiedFirst, {}};
      if (!p.waits.empty()) snprintf(o.warning, sizeof o.warning, "%s", Text(p.waits[0].screen, 24, 40, 40).c_str());
    }
    (void)!write(fds[1], &o, sizeof o);
    _exit(0);
  }
  close(fds[1]);
  Outcome o{};
  pollfd pfd{fds[0], POLLIN, 0};
  if (poll(&pfd, 1, 20000) == 1 && read(fds[0], &o, sizeof o) != sizeof o) o = Outcome{};
  if (!o.finished) kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  return o;
}

// As root, permissions stop nobody: the child becomes "nobody" first.
bool DropPrivileges() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

bool CanDropPrivileges() {
  if (geteuid() != 0) return true;
  pid_t pid = fork();
  if (pid == 0) _exit(DropPrivileges() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Type, mode and size of path, and the contents of a regular file (never of
// a device: /dev/full reads without end).
std::string Describe(const TempDir& dir, const char* name) {
  struct stat st;
  if (lstat(name, &st) != 0) return "missing";
  std::string d = std::to_string(st.st_mode) + "/" + std::to_string(st.st_size);
  return S_ISREG(st.st_mode) ? d + "/" + dir.Read(name) : d;
}

}  // namespace

// Every way the append can fail is reported with its cause, the protocol
// screen shows the protocol from memory under the warning, and what the
// file held before is left as it was.
TEST(ProtocolFile, FailuresAreReportedAndChangeNothing) {
  const std::string earlier = "earlier protocols\r\n\f\r\n";
  // Why, as the warning line says it, and whether the recovery copy could
  // be written (the size limit stops it too).
  const char* const other = "ошибка записи. F2"_cp;
  const char* const readOnly = "только чтение. F2"_cp;
  struct Case {
    const char* name;
    std::function<void(TempDir&)> setup;
    std::function<bool()> prepare;
    bool unprivileged;
    AppendFault fault;
    const char* why;
    bool copied;
  } cases[] = {
      {"a directory named protokol.txt", [](TempDir&) { mkdir(kProtocolFile, 0755); },
       [] { return true; }, false, AppendFault::kOpen, other, true},
      {"a full disk (/dev/full)", [](TempDir&) { (void)!symlink("/dev/full", kProtocolFile); },
       [] { return true; }, false, AppendFault::kNotRegular, other, true},
      {"a device that swallows it (/dev/null)",
       [](TempDir&) { (void)!symlink("/dev/null", kProtocolFile); }, [] { return true; }, false,
       AppendFault::kNotRegular, other, true},
      {"the size limit reached in mid-protocol",
       [&](TempDir&) {
         int fd = open(kProtocolFile, O_WRONLY | O_CREAT, 0644);
         (void)!write(fd, earlier.data(), earlier.size());
         close(fd);
       },
       [&] {
         rlimit limit{earlier.size() + 500, earlier.size() + 500};
         return setrlimit(RLIMIT_FSIZE, &limit) == 0;
       },
       false, AppendFault::kWrite, other, false},
      {"a read-only file",
       [&](TempDir& dir) {
         int fd = open(kProtocolFile, O_WRONLY | O_CREAT, 0444);
         (void)!write(fd, earlier.data(), earlier.size());
         close(fd);
         chmod(dir.path.c_str(), 0755);
       },
       DropPrivileges, true, AppendFault::kOpen, readOnly, true},
      {"a read-only folder", [](TempDir& dir) { chmod(dir.path.c_str(), 0555); }, DropPrivileges,
       true, AppendFault::kOpen, readOnly, true},
      // Opening a FIFO for writing would wait for a reader.
      {"a FIFO named protokol.txt", [](TempDir&) { mkfifo(kProtocolFile, 0644); }, [] { return true; },
       false, AppendFault::kNotRegular, other, true},
  };
  // The test program's own state folder, open to the unprivileged child.
  std::filesystem::path state = std::filesystem::path(RecoveryFile()).parent_path();
  std::filesystem::create_directories(state);
  chmod(state.parent_path().c_str(), 0777);
  chmod(state.c_str(), 0777);
  bool canDrop = CanDropPrivileges();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.unprivileged && !canDrop) {
      std::printf("skipped \"%s\": running as root and cannot become nobody\n", c.name);
      continue;
    }
    TempDir dir;
    c.setup(dir);
    FreshRecovery();
    std::string before = Describe(dir, kProtocolFile);
    Outcome o = WriteInChild(c.prepare);
    ASSERT_TRUE(o.finished) << "the administration did not reach the protocol screen";
    EXPECT_EQ(o.fault, c.fault) << AppendFaultText(o.fault);
    EXPECT_EQ(o.start, 77) << "the read-back place must not move";
    EXPECT_TRUE(o.warned && o.shown) << "the protocol screen must show it from memory, with the warning";
    EXPECT_EQ(std::string(o.warning).find(c.why), 0u) << Utf8(o.warning);
    EXPECT_EQ(Describe(dir, kProtocolFile), before);
    EXPECT_EQ(Recovered(), c.copied ? Bytes(Composed(Subject("Пробная Запись"_cp))) : "");
  }
  if (!canDrop) GTEST_SKIP() << "read-only cases need a user that permissions stop";
}

// The causes the failures above cannot bring about here: a full disk or
// quota, a read-only mount.
TEST(ProtocolFile, CausesOfAFullDiskOrReadOnlyMount) {
  struct {
    AppendResult result;
    SaveCause cause;
  } cases[] = {{{AppendFault::kWrite, ENOSPC, -1}, SaveCause::kFull},
               {{AppendFault::kSync, EDQUOT, -1}, SaveCause::kFull},
               {{AppendFault::kOpen, ENOSPC, -1}, SaveCause::kFull},
               {{AppendFault::kOpen, EROFS, -1}, SaveCause::kReadOnly}};
  for (auto& c : cases) EXPECT_EQ(AppendCause(c.result), c.cause) << c.result.error;
}

// Saved into a file that this user may write but not read: the protocol
// screen cannot read it back, and shows it from memory, without a warning.
TEST(ProtocolFile, WriteOnlyFileShownFromMemory) {
  if (!CanDropPrivileges()) GTEST_SKIP() << "needs a user that permissions stop";
  TempDir dir;
  const std::string earlier = "earlier protocols\r\n\f\r\n";
  int fd = open(kProtocolFile, O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(write(fd, earlier.data(), earlier.size()), ssize_t(earlier.size()));
  close(fd);
  chmod(kProtocolFile, 0222);
  chmod(dir.path.c_str(), 0755);
  Outcome o = WriteInChild([] { return DropPrivileges() && open(kProtocolFile, O_RDONLY) < 0; });
  ASSERT_TRUE(o.finished) << "the file could still be read, or the step did not finish";
  EXPECT_EQ(o.fault, AppendFault::kNone) << AppendFaultText(o.fault);
  EXPECT_EQ(o.start, static_cast<int32_t>(earlier.size() + 1349));  // the second protocol's place
  EXPECT_FALSE(o.warned);
  EXPECT_TRUE(o.shown) << "the protocol screen showed empty rows";
}

// Another program holds the lock (a stuck instance, a hung network file
// system): the screen says at once that the append waits, the wait ends
// when the lock is given up, or after its bound with the not-saved report.
// The recovery copy is made before the wait, since a signal may end the
// program during it, and taken back out once the protocol is saved.
TEST(ProtocolFile, LockHeldElsewhereIsWaitedForWithinABound) {
  struct Case {
    const char* name;
    int holdMs;  // how long the other program keeps the lock
    int32_t boundMs;
    bool saved;
  } const cases[] = {
      {"given up during the wait", 300, 5000, true},
      {"held for longer than the wait", 60000, 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FreshRecovery();
    pid_t holder = HoldWriteLock(kProtocolFile, c.holdMs);
    ASSERT_GT(holder, 0);
    auto begin = std::chrono::steady_clock::now();
    Outcome o = WriteInChild([&] { return protocolLockWaitMs = c.boundMs, true; }, false);
    auto took = std::chrono::steady_clock::now() - begin;
    if (!c.saved) {
      EXPECT_EQ(AppendProtocol(Composed(Subject("x")), LockWait{100, nullptr}).fault, AppendFault::kBusy);
    }
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    ASSERT_TRUE(o.finished) << "the wait did not end";
    EXPECT_LT(took, std::chrono::seconds(15));
    EXPECT_TRUE(o.waiting) << "nothing on screen said that it waits";
    EXPECT_TRUE(o.copiedFirst) << "the wait began before the recovery copy was made";
    EXPECT_EQ(Recovered(), c.saved ? "" : Bytes(Composed(Subject("Пробная Запись"_cp))));
    EXPECT_EQ(o.warned, !c.saved);
    if (!c.saved) {
      EXPECT_EQ(std::string(o.warning).find("файл занят. F2"_cp), 0u) << Utf8(o.warning);
    }
    EXPECT_TRUE(o.shown);
    EXPECT_EQ(dir.Read(kProtocolFile).size(), c.saved ? 1349u : 0u);
  }
}

// protocolStart is signed 32-bit: a protocol may begin at 2 GiB - 1 at the
// latest. Past that it is not written, since it could not be read back.
TEST(ProtocolFile, OffsetsBeyondReachAreRefused) {
  struct {
    off_t size;
    bool saved;
  } cases[] = {{INT32_MAX, true}, {off_t{INT32_MAX} + 1, false}, {off_t{3} << 30, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    TempDir dir;
    int fd = open(kProtocolFile, O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(ftruncate(fd, c.size), 0);
    close(fd);
    AppendResult r = AppendProtocol(Composed(Subject("Пробная Запись"_cp)));
    struct stat st;
    ASSERT_EQ(stat(kProtocolFile, &st), 0);
    EXPECT_EQ(r.fault, c.saved ? AppendFault::kNone : AppendFault::kTooLarge);
    EXPECT_EQ(st.st_size, c.saved ? c.size + 1349 : c.size);
    if (c.saved) {
      EXPECT_EQ(r.start, INT32_MAX);
    }
  }
}

// Seek, never scan: 500 MB in front costs nothing, and the protocol lands
// exactly at the old end.
TEST(ProtocolFile, LargeFileInFront) {
  const off_t sizes[2] = {0, off_t{500} << 20};
  for (int i = 0; i < 2; i++) {
    TempDir dir;
    int fd = open(kProtocolFile, O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(ftruncate(fd, sizes[i]), 0);
    close(fd);
    long long before = BytesRead();
    protocolStart = -1;
    Write(Subject("Пробная Запись"_cp));
    EXPECT_LT(BytesRead() - before, 64 * 1024) << "the file in front was read";
    EXPECT_EQ(protocolStart, sizes[i]);
    char back[kProtocolMax];
    fd = open(kProtocolFile, O_RDONLY);
    EXPECT_EQ(pread(fd, back, sizeof back, sizes[i]), 1349);
    close(fd);
    EXPECT_EQ(std::string(back, 1349), Bytes(Composed(Subject("Пробная Запись"_cp))));
  }
}

// Two instances in one folder, appending at once: the file holds only whole
// protocols, each intact, and each instance reads back its own.
// Instances waiting at once each keep a copy and cut it out once saved, in
// whatever order their appends end: the file keeps exactly the protocols
// that were not saved, an older one before them too.
TEST(ProtocolFile, EachSavedProtocolLeavesTheRecoveryCopy) {
  struct {
    const char* steps;  // +X keeps X's copy, -X cuts it out again
    const char* left;   // the copies the file holds at the end, in order
  } cases[] = {
      {"+A +B -A -B", ""},
      {"+A +B -B -A", ""},
      {"+A +B -A", "B"},
      {"+A +B -B", "A"},
      {"+O +A +B +C -B -A -C", "O"},
      {"+A +B +C -B", "AC"},
      {"+A +A -A", "A"},  // the same protocol twice: one copy goes
      {"+A +A -A -A", ""},
  };
  TempDir dir;
  std::map<char, ProtocolText> text;
  for (char who : std::string("ABCO")) text[who] = Composed(Subject((std::string("Испытуемый "_cp) + who).c_str()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    FreshRecovery();
    std::map<char, std::vector<RecoveryCopy>> copies;
    std::istringstream steps(c.steps);
    for (std::string step; steps >> step;) {
      const char who = step[1];
      if (step[0] == '+') {
        copies[who].push_back(SaveRecoveryCopy(text[who]));
        ASSERT_TRUE(copies[who].back().written);
      } else {
        WithdrawRecoveryCopy(text[who], copies[who].front());
        copies[who].erase(copies[who].begin());
      }
    }
    // The file read back as whose copies it holds, ? where none fits.
    std::string file = Recovered(), held;
    for (size_t at = 0; at < file.size();) {
      char found = '?';
      for (const auto& [who, t] : text)
        if (file.compare(at, t.length, Bytes(t)) == 0) found = who;
      held += found;
      if (found == '?') break;
      at += text[found].length;
    }
    EXPECT_EQ(held, c.left);
  }
}

TEST(ProtocolFile, TwoInstancesNeverInterleave) {
  constexpr int kEach = 150;
  TempDir dir;
  FreshRecovery();
  pid_t pids[2];
  for (int k = 0; k < 2; k++) {
    pids[k] = fork();
    if (pids[k] == 0) {
      int bad = 0;
      int fd = open(kProtocolFile, O_RDONLY | O_CREAT, 0644);
      for (int i = 0; i < kEach; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "%c %03d", 'A' + k, i);
        protocolStart = -1;
        Write(Subject(name));
        ProtocolText text = Composed(Subject(name));
        char back[kProtocolMax];
        if (protocolStart < 0 || pread(fd, back, text.length, protocolStart) != text.length ||
            std::memcmp(back, text.bytes, text.length) != 0)
          bad++;
      }
      _exit(bad > 100 ? 100 : bad);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "protocols not saved or not read back as written";
  }

  const std::string model = Bytes(Composed(Subject("A 000")));
  const std::string nameLine = "Испытуемый: "_cp;
  const size_t at = model.find(nameLine) + nameLine.size();
  std::string file = dir.Read(kProtocolFile);
  ASSERT_EQ(file.size(), 2u * kEach * model.size());
  bool seen[2][kEach] = {};
  for (size_t off = 0; off < file.size(); off += model.size()) {
    std::string p = file.substr(off, model.size()), name = p.substr(at, 5);
    int k = name[0] - 'A', i = std::atoi(name.c_str() + 2);
    ASSERT_TRUE(k >= 0 && k < 2 && i >= 0 && i < kEach) << "at " << off;
    std::string expect = model;
    expect.replace(at, 5, name);
    ASSERT_EQ(p, expect) << "at " << off;
    EXPECT_FALSE(seen[k][i]);
    seen[k][i] = true;
  }
  EXPECT_EQ(Recovered().size(), 0u) << "saved protocols left in the recovery copy";
}

// Where the recovery copy goes: $XDG_STATE_HOME while it names a folder
// that takes the copy, else ~/.local/state, as the XDG rules allow; the
// copy is the user's alone (the folder 0700, the file 0600, whatever the
// umask), and when nothing takes it the notice can tell why.
TEST(ProtocolFile, RecoveryCopyFolderFallsBackToTheHomeFolder) {
  TempDir dir;
  chmod(dir.path.c_str(), 0755);
  const std::string home = dir.path + "/home", state = dir.path + "/state", plain = dir.path + "/plain";
  const std::string locked = dir.path + "/locked", longName = "/" + std::string(600, 'x');
  const std::string inState = state + "/aggression-inventory/unsaved-protokol.txt";
  const std::string inHome = home + "/.local/state/aggression-inventory/unsaved-protokol.txt";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(locked);
  chmod(home.c_str(), 0777);
  chmod(locked.c_str(), 0555);
  WriteFile(plain, "a file, no folder\n");
  chmod(plain.c_str(), 0666);
  struct Case {
    const char* what;
    const char* xdg;  // nullptr: unset
    std::string xdgValue;
    std::string homeValue;
    bool unprivileged;  // permissions stop no root
    bool written;
    std::string path;  // where the copy went, or the last place tried
    bool tooLong;
  } const cases[] = {
      {"a folder of its own", "", state, home, false, true, inState, false},
      {"not set", nullptr, "", home, false, true, inHome, false},
      {"empty", "", "", home, false, true, inHome, false},
      {"a relative name", "", "state", home, false, true, inHome, false},
      {"naming a file", "", plain, home, false, true, inHome, false},
      {"a folder this user may not write to", "", locked, home, true, true, inHome, false},
      {"600 characters", "", longName, home, false, true, inHome, false},
      {"a file, and the home folder a file too", "", plain, plain, false, false,
       plain + "/.local/state/aggression-inventory/unsaved-protokol.txt", false},
      {"600 characters, and the home folder's name too", "", longName, longName, false, false, "", true},
  };
  const ProtocolText text = Composed(Subject("Пробная Запись"_cp));
  bool canDrop = CanDropPrivileges();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unprivileged && !canDrop) {
      std::printf("skipped \"%s\": running as root and cannot become nobody\n", c.what);
      continue;
    }
    std::filesystem::remove_all(state);
    std::filesystem::remove_all(home + "/.local");
    struct Report {
      bool done;
      RecoveryCopy copy;
      mode_t file, folder;
    } r{};
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      umask(0);
      c.xdg ? setenv("XDG_STATE_HOME", c.xdgValue.c_str(), 1) : unsetenv("XDG_STATE_HOME");
      setenv("HOME", c.homeValue.c_str(), 1);
      if (!c.unprivileged || DropPrivileges()) {
        r.done = true;
        r.copy = SaveRecoveryCopy(text);
        struct stat st;
        if (r.copy.written && stat(r.copy.path, &st) == 0) r.file = st.st_mode & 07777;
        std::string folder = std::filesystem::path(r.copy.path).parent_path().string();
        if (r.copy.written && stat(folder.c_str(), &st) == 0) r.folder = st.st_mode & 07777;
      }
      (void)!write(fds[1], &r, sizeof r);
      _exit(0);
    }
    close(fds[1]);
    if (read(fds[0], &r, sizeof r) != sizeof r) r = Report{};
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.copy.written, c.written);
    EXPECT_EQ(std::string(r.copy.path), c.path);
    EXPECT_EQ(r.copy.nameTooLong, c.tooLong);
    if (c.written) {
      std::ifstream in(c.path, std::ios::binary);
      std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_TRUE(got == Bytes(text)) << "the copy does not hold the protocol: " << got.size() << " bytes";
      EXPECT_EQ(r.file, 0600u) << std::oct << r.file;
      EXPECT_EQ(r.folder, 0700u) << std::oct << r.folder;
    }
  }
}
