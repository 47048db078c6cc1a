// Texts of the instruction and protocol screens.
#pragma once

#include "console/cp866.h"

namespace textscreen {
constexpr const char* kHelp = "Для продолжения работы нажмите ESC"_cp;
// Stands in place of the help line when the protocol could not be appended.
constexpr const char* kNotSaved = "ПРОТОКОЛ НЕ ЗАПИСАН в protokol.txt!  Продолжить - ESC"_cp;
}  // namespace textscreen
