// A seeded storm of keys through the whole program, headless: typing,
// pastes, escape sequences cut in half, raw bytes and the odd Esc, decoded
// as a terminal's bytes would be. Nothing may crash, the screen model must
// stay consistent at every key wait, and protokol.txt may only ever hold
// whole protocols.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "admin/program.h"
#include "console/screen.h"
#include "scoring/protolayout.h"
#include "terminal/term_keydecode.h"
#include "tests/harness.h"

namespace {

const char* const kSequences[] = {
    "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1bOA", "\x1bOB", "\x1b[5~", "\x1b[6~", "\x1b[H",
    "\x1b[F", "\x1b[1~", "\x1b[4~", "\x1b[3~", "\x1b[2~", "\x1bOP", "\x1b[[A", "\x1b[11~", "\x1b[24~",
    "\x1b[Z", "\x1b[1;5C", "\x1bx", "\x1bOM", "\x1b[200~", "\x1b[?1;2c", "\x1b[9999999;99999R",
};

const char* const kLetters[] = {"а", "б", "М", "м", "Ж", "ж", "Ё", "я", "Я", "п", "р", "-", " ", "z", "Q"};

// A window inside the screen, the position inside the window, colours
// in range.
bool Consistent(const Screen& s) {
  return s.top >= 1 && s.top <= s.bottom && s.bottom <= kScreenRows && s.left >= 1 && s.left <= s.right &&
         s.right <= kScreenCols && s.row >= 1 && s.row <= s.bottom - s.top + 1 && s.col >= 1 &&
         s.col <= s.right - s.left + 1 && s.fg >= 0 && s.fg <= 15 && s.bg >= 0 && s.bg <= 7;
}

// Bytes a terminal might send: mostly what moves an administration on,
// mixed with everything else.
std::string StormBytes(std::mt19937& rng, int chunks) {
  std::string out;
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int i = 0; i < chunks; i++) {
    int kind = pick(100);
    if (kind < 40) {  // an answer and its confirmation
      out += pick(2) ? '1' : '0';
      out += pick(4) ? '\r' : '\t';
    } else if (kind < 58) {  // typing
      for (int n = pick(6) + 1; n > 0; n--) {
        int t = pick(4);
        out += t == 0 ? std::string(1, static_cast<char>('0' + pick(10))) : t == 1 ? std::string(1, "./"[pick(2)]) : kLetters[pick(15)];
      }
    } else if (kind < 66) {  // a paste
      for (int n = pick(60) + 10; n > 0; n--) out += kLetters[pick(15)];
    } else if (kind < 76) {  // an escape sequence, whole or cut
      std::string seq = kSequences[pick(sizeof kSequences / sizeof *kSequences)];
      out += pick(3) ? seq : seq.substr(0, 1 + pick(static_cast<int>(seq.size())));
    } else if (kind < 82) {  // raw bytes
      for (int n = pick(8) + 1; n > 0; n--) out += static_cast<char>(rng() & 0xFF);
    } else if (kind < 84) {
      out += '\x1b';
    } else if (kind < 86) {
      out += '\x7f';
    } else {
      out += pick(2) ? '\r' : '\n';
    }
  }
  return out;
}

// Decodes as the terminal does, with a pause (which settles an open
// sequence) at random points.
std::vector<KeyCode> Decode(const std::string& bytes, std::mt19937& rng) {
  KeyDecoder d;
  KeyDecoderInit(d, nullptr);
  std::vector<KeyCode> keys;
  auto drain = [&] {
    while (KeyCode k = KeyTake(d)) {
      EXPECT_TRUE(k >= 1 && k <= 511) << k;
      keys.push_back(k);
    }
  };
  for (unsigned char b : bytes) {
    KeyFeed(d, b);
    drain();
    if (rng() % 8 == 0 && KeyOpen(d)) {
      KeyTimeout(d);
      drain();
    }
  }
  KeyTimeout(d);
  drain();
  return keys;
}

// protokol.txt as a run of whole 30-line protocols; returns how many.
int WholeProtocols(const std::string& file) {
  const std::string first = std::string(layout::kTitle1) + "\r\n";
  const std::string last = "\r\n\f\r\n";
  int count = 0;
  size_t at = 0;
  while (at < file.size()) {
    size_t end = file.find(last, at);
    if (file.compare(at, first.size(), first) != 0 || end == std::string::npos) return -1;
    end += last.size();
    int lines = 0;
    for (size_t i = at; i < end; i++) lines += file[i] == '\n';
    if (lines != 30) return -1;
    count++;
    at = end;
  }
  return count;
}

TEST(Storm, SeededKeysThroughTheWholeProgram) {
  for (unsigned seed : {20261222u, 7u, 1999u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    TempDir dir;
    std::mt19937 rng(seed);
    ScriptPresenter p(Decode(StormBytes(rng, 12000), rng));
    p.keepWaits = false;  // some 30 000 keys
    long broken = 0;
    p.onShow = [&](const Screen& s) {
      if (!Consistent(s) && broken++ == 0)
        ADD_FAILURE() << "inconsistent screen at key " << p.next << ": window " << s.top << "," << s.left << "-"
                      << s.bottom << "," << s.right << " position " << s.row << "," << s.col;
    };
    int runs = 0;
    try {
      for (;;) {
        runs++;
        RunProgram();  // Esc at the title or in the form ends a run; start again
      }
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(broken, 0);
    int protocols = WholeProtocols(dir.Read("protokol.txt"));
    EXPECT_GE(protocols, 1) << "the storm should complete administrations (runs " << runs << ", keys "
                            << p.keys.size() << ")";
    std::printf("seed %u: %zu keys, %d runs, %d protocols, %d beeps\n", seed, p.keys.size(), runs,
                protocols, p.beeps);
  }
}

}  // namespace
