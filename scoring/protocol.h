// The protocol file protokol.txt: one 30-line protocol appended per
// administration, CP866 with CR LF line ends.
#pragma once

#include "admin/subject.h"

// Appends the subject's protocol, then shows it on the protocol screen.
void WriteProtocol(const SubjectRecord& record, const AnswerSheet& sheet);

// Appends lines 8-30: the answer table, scores, percentages and indices.
void WriteScoreTable(const AnswerSheet& sheet);
