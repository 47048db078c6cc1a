// The subject registration form.
#pragma once

#include <cstdint>

#include "data/subject.h"

constexpr int16_t kRegistered = 1;    // the operator confirmed the data
constexpr int16_t kLeaveProgram = -1;  // Esc in a field

// kRegistered or kLeaveProgram.
int16_t RegisterSubject(SubjectRecord& record);

// Shows the record, asks "ПРАВИЛЬНО ?"; kYes or kNo. Leaves the work window
// (screen rows 2-24, columns 3-78) current and cleared.
int16_t ConfirmSubject(const SubjectRecord& record);
