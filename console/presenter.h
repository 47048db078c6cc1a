// The seam between the screen model and a real display. Program logic never
// sees a presenter; ReadKey and Beep go through the one attached here.
#pragma once

#include "console/keys.h"
#include "console/screen.h"

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Make the display show the screen; send only what changed.
  virtual void Show(const Screen& screen) = 0;
  // Wait for one key. Never returns a value outside 1-511.
  virtual KeyCode ReadKey() = 0;
  // Whether ReadKey has a key to give without waiting: then the screen
  // need not be shown before it, since the key changes it again at once.
  virtual bool KeyWaiting() { return false; }
  // The bell. Beeps of keys that are read without waiting, one after the
  // other, may ring once.
  virtual void Beep() = 0;
  // Between keys, while the program waits on something else: act on what
  // happened meanwhile (a resize; a signal that ends the program ends it).
  virtual void Poll() {}
};

// Attach (or, with nullptr, detach) the presenter; returns the previous one.
Presenter* AttachPresenter(Presenter* presenter);
