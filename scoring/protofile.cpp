// Placeholder until the protocol file layer arrives.
#include "scoring/protofile.h"

ProtocolText lastProtocol;
bool lastProtocolSaved = true;

bool AppendProtocol(const ProtocolText&, int32_t*) { return false; }
