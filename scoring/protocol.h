// The protocol file protokol.txt: one 30-line protocol appended per
// administration, CP866 with CR LF line ends.
#pragma once

#include "data/subject.h"
#include "scoring/protofile.h"

// Composes the subject's protocol into lastProtocol, appends it to the file
// in one piece, then shows it on the protocol screen.
void WriteProtocol(const SubjectRecord& record, const AnswerSheet& sheet);

// Adds lines 8-30 to text: the answer table, scores, percentages, indices
// and the form-feed line.
void WriteScoreTable(ProtocolText& text, const AnswerSheet& sheet);
