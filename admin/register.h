// The subject registration form.
#pragma once

#include <cstdint>

#include "data/subject.h"

// 1 when the operator confirmed the data, -1 when Esc was pressed in a field.
int16_t RegisterSubject(SubjectRecord& record);

// Shows the record, asks "ПРАВИЛЬНО ?"; 1 yes, 0 no. Leaves the work window
// (screen rows 2-24, columns 3-78) current and cleared.
int16_t ConfirmSubject(const SubjectRecord& record);
