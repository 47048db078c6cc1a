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

KeyCode ReadKey() {
  attached->Show(ConScreen());
  return attached->ReadKey();
}

void Present() {
  attached->Show(ConScreen());
  attached->Poll();
}

void Beep() { attached->Beep(); }
