// protokol.txt on disk. A protocol is composed in memory and appended whole,
// so that neither a crash nor a second instance in the same folder can
// leave half a protocol or interleave two. The file calls live in the
// platform's protofile_*.cpp; this header is what the program sees of them.
#pragma once

#include <cstdint>

constexpr const char* kProtocolFile = "protokol.txt";
constexpr int kProtocolMax = 2048;  // bytes; a protocol takes at most 1268 + 124 + 44

// A protocol as it goes to the disk: CP866 with CR LF line ends.
struct ProtocolText {
  char bytes[kProtocolMax];
  int32_t length;
};

// Why an append did not reach the disk. Whatever the cause, the file keeps
// what it held before.
enum class AppendFault : int8_t {
  kNone,        // appended and durable
  kEmpty,       // no protocol, or more than kProtocolMax bytes of one
  kOpen,        // the file could not be opened or made (permissions, a folder in its place)
  kNotRegular,  // a device or a pipe in the file's place
  kLock,        // the lock that orders instances could not be taken
  kBusy,        // another program held the lock for longer than the wait allows
  kTooLarge,    // the file ends beyond the last offset a protocol may begin at
  kWrite,       // the write failed or stopped short (a full disk, the size limit)
  kSync,        // the disk did not confirm the data
  kClose,       // closing the file reported an error
};

constexpr const char* kAppendFaultTexts[] = {
    "appended",
    "nothing to append, or more than a protocol holds",
    "the file cannot be opened or created",
    "not a regular file",
    "the file cannot be locked",
    "another program keeps the file locked",
    "the file is too large to take another protocol",
    "the write failed",
    "the disk did not confirm the write",
    "closing the file failed",
};

static_assert(sizeof kAppendFaultTexts / sizeof *kAppendFaultTexts ==
              static_cast<int>(AppendFault::kClose) + 1, "a text for every fault");

constexpr const char* AppendFaultText(AppendFault fault) {
  return kAppendFaultTexts[static_cast<int>(fault)];
}

struct AppendResult {
  AppendFault fault;
  int error;      // the system's error number of the call that failed, 0 if none
  int32_t start;  // appended: the offset at which the protocol begins
};

// How an append waits for the lock another instance (or a stuck program)
// holds: waiting is told at once, with 0, and then again about every
// kLockTickMs with the time waited so far, for at most boundMs; it may end
// the program (a signal), which leaves the file as it was: the caller keeps
// the protocol elsewhere first.
struct LockWait {
  int32_t boundMs;
  void (*waiting)(int32_t waitedMs);
};
constexpr int32_t kLockTickMs = 50;
// An append holds the lock for one write and a flush to the disk.
constexpr LockWait kLockWaitSilent{10000, nullptr};

// Appends text to protokol.txt with one write under an advisory lock and
// makes it durable. A write or flush that fails is undone. Only a regular
// file is written to, and nothing in the file's place can make it block.
AppendResult AppendProtocol(const ProtocolText& text, const LockWait& wait = kLockWaitSilent);

// Why a protocol was not saved, as the protocol screen tells it.
enum class SaveCause : int8_t {
  kBusy,      // another program holds the file
  kReadOnly,  // the file or its folder may not be written to
  kFull,      // the disk (or the user's share of it) is full
  kOther,
};
// The cause of a failed append, from its fault and the system's error.
SaveCause AppendCause(const AppendResult& result);

// A protocol that could not be appended also goes to a recovery file in
// the user's own data folder, in protokol.txt's own format, so that it can
// be appended to the archive later. Taken back out when a retry saves it.
constexpr const char* kRecoveryFolder = "aggression-inventory";
constexpr const char* kRecoveryName = "unsaved-protokol.txt";
constexpr int kRecoveryPathMax = 512;  // bytes of the file's full name, UTF-8, with its NUL

struct RecoveryCopy {
  bool written;
  int32_t start;                // where the copy begins in the file
  char path[kRecoveryPathMax];  // the file's full name, UTF-8 (the last one tried); "" when there was none
  bool nameTooLong;             // path "": the folder is known, but its name too long
};

// Appends text to the recovery file ($XDG_STATE_HOME, or ~/.local/state
// where that is not set or does not take the file, /aggression-inventory/;
// on Windows %LOCALAPPDATA%\aggression-inventory\), making the folders it
// needs, under the lock the protocol file has.
RecoveryCopy SaveRecoveryCopy(const ProtocolText& text);
// Cuts the copy out again, wherever it now stands: other instances may
// have added copies behind it, or cut their own out before it, meanwhile.
void WithdrawRecoveryCopy(const ProtocolText& text, const RecoveryCopy& copy);

// Creates protokol.txt, empty, when it is missing; leaves any file, folder
// or pipe in its place untouched and never waits on one.
void CreateProtocolFile();

// The file's length, which is where the next protocol will begin; -1 when
// it cannot be known (missing, no regular file, or beyond what a protocol
// offset can address), which reads back nothing rather than some earlier
// subject's lines.
int32_t ProtocolFileLength();
