// Placeholder until the protocol writer arrives.
#include "scoring/protocol.h"

void WriteProtocol(const SubjectRecord&, const AnswerSheet&) {}
void WriteScoreTable(const AnswerSheet&) {}
