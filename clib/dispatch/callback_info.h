// One information item asked from inside a callback (ZKgetCallbackInfo, zunka.h), for the
// library's own callers: the export's work without the exported boundary, with its checks and
// codes. See model/callback_info.h for how a location's answer is made.
#ifndef DISPATCH_CALLBACK_INFO_H
#define DISPATCH_CALLBACK_INFO_H

struct SolverModel;

int callback_info_get(SolverModel *model, int location, int item, void *result);

#endif
