// Texts of the instruction and protocol screens.
#pragma once

#include "console/cp866.h"

namespace textscreen {
constexpr const char* kHelp = "Для продолжения работы нажмите ESC"_cp;
// Stands in place of the help line when the protocol could not be appended:
// kNotSaved, why (a SaveCause each), kRetryKeys.
constexpr const char* kNotSaved = "ПРОТОКОЛ НЕ ЗАПИСАН в protokol.txt: "_cp;
constexpr const char* kSaveCauses[] = {"файл занят"_cp, "только чтение"_cp, "диск заполнен"_cp, "ошибка записи"_cp};
constexpr const char* kRetryKeys = ". F2 - повтор, ESC - выход"_cp;
// Above the protocol that was not saved: where its copy went, a line of its
// own for the file's name.
constexpr const char* kCopySaved = "Копия протокола записана в файл"_cp;
constexpr const char* kCopyFailed = "Копию протокола не удалось записать и в файл"_cp;
constexpr const char* kCopyNowhere = "Копию протокола записать некуда: не найдена папка пользователя."_cp;
constexpr const char* kCopyNameTooLong = "Копию протокола записать некуда: слишком длинное имя папки."_cp;
constexpr const char* kCopyHint = "Её можно дописать в конец protokol.txt позже (см. README)."_cp;
// Asked on Esc while the protocol is not saved.
constexpr const char* kLeaveUnsaved = "ВЫЙТИ БЕЗ ЗАПИСИ ?"_cp;
// In the same place while the append waits for the lock another program holds.
constexpr const char* kWaiting = "ОЖИДАНИЕ protokol.txt: файл занят другой программой"_cp;
}  // namespace textscreen
