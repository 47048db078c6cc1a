// Texts of the instruction and protocol screens.
#pragma once

#include "console/cp866.h"

namespace textscreen {
constexpr const char* kHelp = "Для продолжения работы нажмите ESC"_cp;
// Stands in place of the help line when the protocol could not be appended.
constexpr const char* kNotSaved = "ПРОТОКОЛ НЕ ЗАПИСАН в protokol.txt!  Продолжить - ESC"_cp;
// In the same place while the append waits for the lock another program holds.
constexpr const char* kWaiting = "ОЖИДАНИЕ protokol.txt: файл занят другой программой"_cp;
}  // namespace textscreen
