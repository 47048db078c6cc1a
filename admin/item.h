// The item screen.
#pragma once

#include <cstdint>

// Shows item index (0-74), takes "1" or "0", has it confirmed; returns it.
int16_t AskItem(int16_t index);
