// The 75 statements of the inventory, in presentation order.
#pragma once

constexpr int kItemCount = 75;

// Index = item number - 1. Each text begins "N. ", has no full stop and no
// line feed at its end; a long one is split once by a line feed, its second
// line indented by the prefix's width so that it lines up under the first
// letter. The order fixes each item's scale, so it must not change.
extern const char* const itemTexts[kItemCount];
