// The MPS writer's internal interface: the number texts of its two layouts, which other writers
// of MPS-style files (basis files, the dual and stochastic writers) share, and the writer itself
// (the export ZKwriteMPSFile, zunka.h); the layout it writes is described at the top of
// mpswrite.cpp.
#ifndef IO_MPSWRITE_H
#define IO_MPSWRITE_H

struct SolverModel;

// Room for one number text with its NUL.
constexpr int kMpsNumberBytes = 32;
// Columns of a fixed-format number field.
constexpr int kMpsFixedNumberWidth = 12;

// The free-format number text of `value` into `buffer` (kMpsNumberBytes): as many significant
// digits as fit in 22 characters, in "%.*G" form (or "%.*E" for magnitudes below 0.002), with the
// exponent written as a plain integer (E3, E-5). So 1 is "1", 0.1 "0.10000000000000000555",
// 0.001 "1.00000000000000002E-3". A value that such a text would not give back exactly (a
// negative value with a three-digit exponent) gets the shortest text that does. Returns
// `buffer`.
char *mpswrite_format_number(double value, char *buffer);

// The fixed-format number text of `value` into `buffer` (kMpsNumberBytes): the shortest text
// that gives the value back exactly when it fits in 12 columns, otherwise the most significant
// digits that fit (exponent as a plain integer, "0." shortened to "."). Returns `buffer`.
char *mpswrite_format_fixed_number(double value, char *buffer);

// The work of ZKwriteMPSFile without the exported boundary, with its checks, for the library's own
// callers: 0, 2010, 2009 for a model without readable data, or the writer's code.
int mpswrite_model_file(SolverModel *model, const char *path, int format);
// The same with the rows written with `row_types` (one letter per row of the model) in place of
// their own types; the model is only read.
int mpswrite_model_file_with_row_types(SolverModel *model, const char *path, int format,
                                       const char *row_types);

#endif
