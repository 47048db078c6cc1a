// The presenter for a Windows console: the screen model drawn into a
// console screen buffer of the program's own, keys from console input
// events.
#pragma once

#include <windows.h>

#include <cstdint>

#include "console/presenter.h"

class ConsolePresenter : public Presenter {
 public:
  ConsolePresenter(HANDLE input, HANDLE buffer);
  void Show(const Screen& screen) override;
  KeyCode ReadKey() override;
  // Takes the input events that wait, up to the first key.
  bool KeyWaiting() override;
  // With keys waiting, the bell waits for the next frame.
  void Beep() override;
  void Poll() override;

 private:
  bool Measure();  // the window's size: true when it changed
  void Redraw();   // the whole model again, after a resize
  void ShowTooSmall();
  void Blank();
  void Take(const INPUT_RECORD& record, bool* resized);
  void Ring();

  HANDLE in, out;
  int rows = 0, cols = 0;
  const Screen* model = nullptr;
  Screen shown{};
  bool shownValid = false;
  bool small = false;
  int16_t shownCursor = -1;
  bool bellDue = false;
  COORD shownPos{-1, -1};
  static constexpr int kKeyRoom = 64;
  KeyCode keys[kKeyRoom];  // taken from events, not yet read
  int keyHead = 0, keyCount = 0;
};
