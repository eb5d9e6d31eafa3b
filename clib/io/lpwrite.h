// Number texts of the text model writers (.ztx and modelling-language text).
#ifndef IO_LPWRITE_H
#define IO_LPWRITE_H

#include <string>

struct SolverModel;

// The shortest text that reads back as `value`, with its sign and, for a whole number, a point:
// "+1.", "-2.5", "+1e-20", "+1e+30".
std::string lpwrite_number(double value);

// The work of ZKwriteZUNKAFile without the exported boundary, with its checks, for the library's
// own callers.
int lpwrite_model_file(SolverModel *model, const char *path);

#endif
