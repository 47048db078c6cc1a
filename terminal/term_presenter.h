// The presenter for a real terminal, through ncursesw.
#pragma once

#include <cstdint>

#include "console/presenter.h"
#include "terminal/term_keydecode.h"

class TermPresenter : public Presenter {
 public:
  explicit TermPresenter(const char32_t* highBytes);
  void Show(const Screen& screen) override;
  KeyCode ReadKey() override;
  // Decodes what the terminal has sent so far, up to the first key.
  bool KeyWaiting() override;
  // With keys waiting, the bell waits for the next frame: a burst of
  // refused keys rings once.
  void Beep() override;
  // Keys typed during such a wait are dropped: its screen takes none, and
  // they would act unseen on the next one (an Esc would leave the protocol
  // screen at once, a protocol that was not saved with it).
  void Poll() override;

 private:
  bool TooSmall();
  void Redraw();  // the whole model again, after a resize or a resume
  void Keep(const Screen& s, uint32_t rows);  // notes rows as shown
  void Settle();  // acts on the signals noted since the last look
  void SettleOnce();
  void DropTyped();  // what the terminal sent so far, as keys nobody takes
  int Fill(int timeoutMs);  // reads what the terminal sent: 1, or 0 on a timeout, -1 on a signal

  const Screen* model = nullptr;
  Screen shown{};
  bool shownValid = false;
  bool small = false;
  int16_t shownCursor = -1;
  int shownShape = 0;  // the cursor style last sent, 0 none
  bool bellDue = false;
  // A paste comes in pieces: within a burst, the input may be empty this
  // long before the next piece, and the screen waits for it.
  static constexpr int kBurstGapMs = 5;
  bool inBurst = false;  // the last key was read without drawing
  KeyDecoder decoder{};
  uint8_t input[4096];
  int inputNext = 0, inputEnd = 0;
};
