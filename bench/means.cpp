// The terminal's description, read apart from the rest: term.h defines
// names like lines and columns as macros.
#include <curses.h>
#include <term.h>

#include "bench/grid.h"

Means MeansOf(const char* term) {
  Means m;
  int err = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(const_cast<char*>(term), -1, &err) != OK) return m;
  auto has = [](const char* name) {
    const char* s = tigetstr(name);
    return s != nullptr && s != reinterpret_cast<char*>(-1);
  };
  m.rep = has("rep");
  m.ech = has("ech");
  m.bce = tigetflag("bce") > 0;
  m.indn = has("indn") && has("rin");
  del_curterm(cur_term);
  set_curterm(saved);
  return m;
}
