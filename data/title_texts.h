// Texts of the title screen.
#pragma once

#include "console/cp866.h"

namespace title {
constexpr const char* kMethod = "Методика диагностики показателей и форм агрессии"_cp;
constexpr const char* kAuthors = "А.Басса и Д.Арки (адаптация А.К.Осницкого)"_cp;
constexpr const char* kPreparedBy = "Электронную версию подготовил: Ульмарин"_cp;
// The trailing space belongs to the label, so what is printed right after it needs no separator of
// its own.
constexpr const char* kEmailLabel = "e-mail: "_cp;
constexpr const char* kPlace = "МОСКВА, 1999"_cp;
}  // namespace title
