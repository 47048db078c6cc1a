// po/ru.po compiled by msgfmt, as bytes in the program (made by the build).
#pragma once

#include <cstddef>

extern const unsigned char kRussianCatalog[];
extern const size_t kRussianCatalogSize;
