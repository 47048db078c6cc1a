#include "console/keyboard.h"

#include "console/presenter.h"

namespace {
Presenter* attached = nullptr;
}

Presenter* AttachPresenter(Presenter* presenter) {
  Presenter* old = attached;
  attached = presenter;
  return old;
}

// Keys already typed (a paste, keys pressed while a screen was drawn) are
// read one after the other, each acting as it would alone; the screen goes
// out once they are all read.
KeyCode ReadKey() {
  if (!attached->KeyWaiting()) attached->Show(ConScreen());
  return attached->ReadKey();
}

void Present() {
  attached->Show(ConScreen());
  attached->Poll();
}

void Beep() { attached->Beep(); }
