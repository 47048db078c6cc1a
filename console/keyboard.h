// The keyboard and the bell, as program logic uses them.
#pragma once

#include "console/keys.h"

// Brings the terminal up to date with the screen, then waits for one key.
KeyCode ReadKey();

// The bell: BEL to standard output at once. The screen does not change.
void Beep();
