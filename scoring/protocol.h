// The protocol of one administration: composed from the subject's record
// and answers, appended to protokol.txt, then shown.
#pragma once

#include "data/subject.h"
#include "scoring/protofile.h"

// Composes, appends and shows the protocol: the protocol screen reads it
// back from the file, or shows it from memory under a warning when the
// append failed.
// How long the append waits for a lock that another program holds before
// the protocol is reported as not saved.
extern int32_t protocolLockWaitMs;

void WriteProtocol(const SubjectRecord& record, const AnswerSheet& sheet);

// The whole protocol, header and score table, into text.
void ComposeProtocol(ProtocolText& text, const SubjectRecord& record, const AnswerSheet& sheet);

// Adds lines 8-30 to text: the answer table, scores, percentages, indices
// and the form-feed line.
void WriteScoreTable(ProtocolText& text, const AnswerSheet& sheet);
