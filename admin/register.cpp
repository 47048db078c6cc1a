// Placeholder until the registration form arrives.
#include "admin/register.h"

int16_t RegisterSubject(SubjectRecord&) { return -1; }
int16_t ConfirmSubject(const SubjectRecord&) { return 1; }
