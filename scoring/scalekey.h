// The scale key of the inventory: which scale each item belongs to, which
// answer scores it, and the arithmetic on the scale scores. The program and
// every reader of protocol files take these from here.
#pragma once

#include <array>
#include <cstdint>

#include "data/items.h"  // kItemCount

constexpr int kScaleCount = 8;
constexpr int kTableRows = 13;  // rows of the protocol's answer table

// Scale order FA, KA, Ra, Ne, Ob, Po, VA, CV: also the protocol's column order.
enum ScaleIndex : int8_t { kFA, kKA, kRa, kNe, kOb, kPo, kVA, kCV };
constexpr const char* ScaleLabels[kScaleCount] = {"FA", "KA", "Ra", "Ne", "Ob", "Po", "VA", "CV"};
constexpr int16_t ScaleSizes[kScaleCount] = {10, 9, 11, 5, 8, 10, 13, 9};

// Bit (i mod 15) of word (i div 15) set: item index i scores on a "no".
constexpr uint16_t ScaleKey[5] = {0x0500, 0x0402, 0x0130, 0x0008, 0x6330};

constexpr bool CountsOnNo(int item) { return (ScaleKey[item / 15] >> (item % 15)) & 1; }

// Dealing rule: table row r = 1..13, scales in order; every scale with at
// least r items takes the next item. Gives each item's scale and row.
struct ItemPlace {
  int8_t scale;
  int8_t row;  // 1-13
};

constexpr std::array<ItemPlace, kItemCount> DealItems() {
  std::array<ItemPlace, kItemCount> places{};
  int item = 0;
  for (int r = 1; r <= kTableRows; r++)
    for (int k = 0; k < kScaleCount; k++)
      if (ScaleSizes[k] >= r) places[item++] = ItemPlace{static_cast<int8_t>(k), static_cast<int8_t>(r)};
  return places;
}

constexpr std::array<ItemPlace, kItemCount> ItemPlaces = DealItems();

// 100 * raw / count, halves rounded up.
constexpr int16_t ScalePercent(int16_t raw, int16_t count) {
  return static_cast<int16_t>((200 * raw + count) / (2 * count));
}

// Mean of the FA, KA and VA percentages, rounded.
constexpr int16_t IndexIA(int16_t fa, int16_t ka, int16_t va) {
  return static_cast<int16_t>((fa + ka + va + 1) / 3);
}

// Mean of the Ob and Po percentages, halves rounded up.
constexpr int16_t IndexIV(int16_t ob, int16_t po) { return static_cast<int16_t>((ob + po + 1) / 2); }

static_assert(ItemPlaces[74].scale == 6 && ItemPlaces[74].row == 13, "item 75 is VA's 13th");
static_assert(ItemPlaces[67].scale == 0 && ItemPlaces[68].scale == 2, "row 10 starts FA, Ra");
