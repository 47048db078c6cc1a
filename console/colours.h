// The PC text palette by name, and the program's colour scheme: which pair
// each part of a screen is drawn in. Presenters map the palette; the
// screens name a part of the scheme.
#pragma once

#include <cstdint>

enum PcColour : int16_t {
  kBlack = 0,
  kBlue = 1,
  kRed = 4,
  kLightGrey = 7,
  kYellow = 14,
  kWhite = 15,
};

enum ColourPart : int8_t {
  kColourScreen,    // the frame and every screen's text
  kColourField,     // the field being edited
  kColourDialog,    // the confirmation box and the button not chosen
  kColourQuestion,  // the dialog's question and the chosen button
  kColourWarning,   // the protocol screen's line when the file was not written
};

struct ColourPair {
  PcColour fg, bg;
};

constexpr ColourPair kColourScheme[] = {
    {kYellow, kBlue},      // kColourScreen
    {kBlack, kLightGrey},  // kColourField
    {kBlack, kLightGrey},  // kColourDialog
    {kRed, kLightGrey},    // kColourQuestion
    {kWhite, kRed},        // kColourWarning
};

constexpr ColourPair Colours(ColourPart part) { return kColourScheme[part]; }
