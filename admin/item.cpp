// Placeholder until the item screen arrives.
#include "admin/item.h"

int16_t AskItem(int16_t) { return 0; }
