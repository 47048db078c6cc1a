// Texts of the registration form and its confirmation screen.
#pragma once

#include "console/cp866.h"

namespace form {
constexpr const char* kAskName = "Введите Фамилию, Имя, Отчество"_cp;
constexpr const char* kAskProfession = "Введите профессию (род занятий)"_cp;
constexpr const char* kAskBirthYear = "Введите год рождения"_cp;
constexpr const char* kAskSex = "Введите пол (М/Ж)"_cp;  // Cyrillic М and Ж
constexpr const char* kAskTestDate = "Введите дату тестирования (число/месяц/год)"_cp;

// Each label ends in the blank before its value.
constexpr const char* kName = "Испытуемый: "_cp;
constexpr const char* kProfession = "Профессия (род занятий): "_cp;
constexpr const char* kBirthYear = "Год рождения: "_cp;
constexpr const char* kSex = "Пол: "_cp;
constexpr const char* kTestDate = "Дата тестирования: "_cp;

constexpr const char* kIsRight = "ПРАВИЛЬНО ?"_cp;
}  // namespace form
