// Double-line frames.
#pragma once

#include <cstdint>

// Frame of height x width cells with its top-left corner at (top, left) of
// the current window, in the current colours; the inside is blanked.
void DrawFrame(int16_t top, int16_t left, int16_t height, int16_t width);

// After DrawFrame(1, 1, 24, 80) on the whole screen: carries the bottom edge
// down to row 25 without writing the screen's last cell.
void ExtendFrameToBottom();
