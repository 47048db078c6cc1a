// The keyboard and the bell, as program logic uses them.
#pragma once

#include "console/keys.h"

// Brings the terminal up to date with the screen, then waits for one key;
// with a key already typed, takes it, and the screen goes out once no more
// are waiting.
KeyCode ReadKey();

// Brings the terminal up to date with the screen without waiting for a
// key, for a wait that is not a key wait; a signal that ends the program
// ends it here.
void Present();
// The bell: BEL to standard output, at once unless more keys are waiting
// (then one BEL for all of them). The screen does not change.
void Beep();
