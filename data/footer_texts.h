// The two footer lines that the title screen and the registration form share.
#pragma once

#include "console/cp866.h"

namespace footer {
constexpr const char* kContinue = "Для продолжения работы нажмите ENTER"_cp;
constexpr const char* kLeave = "Для выхода из программы нажмите ESC"_cp;
}  // namespace footer
