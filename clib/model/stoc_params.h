/*
 * stoc_params.h: the stochastic-programming parameters of a model, kept in the parameter block
 * of its stochastic data (model/stoc_record.h), which the exports make on first use.
 *
 * Integer ids: 43 and 600-642 apart from the double and text ids; 619 is the owner model's
 * debug mask (a general parameter, copied into 610 when the record is made), which these
 * routines refuse. Double ids: 616-618, 625-628, 635, 638 and 641. Text ids: 630 and 631, the
 * formats of default node and scenario names. Ids 43 and 642 are one stored value, the
 * name-data level. Each id accepts the values its solvers can use; any other value gives 2024
 * and leaves the setting unchanged (a NaN passes no test). A name format must hold exactly one
 * conversion of the index (%d or %i with an optional 0 or - flag and a width), no other
 * conversion, and at most 254 characters.
 */
#ifndef MODEL_STOC_PARAMS_H
#define MODEL_STOC_PARAMS_H

#include "zunka.h"

struct StocData;

/* True (1) for the ids of each kind. */
int spex_is_stoc_int_param(int id);
int spex_is_stoc_dou_param(int id);
int spex_is_stoc_str_param(int id);

/* Sets every parameter of a new record to its default: those of the table, the debug mask and
 * the name-data level of the owner model, the two name formats "_ND%06d" and "_SC%06d". Returns
 * 0, or 2010 for a record without owner model. */
int spex_param_defaults(StocData *data);
/* Sets one parameter of a record from the int, double or text `value` points to (by the id's
 * kind). Returns 0; 2010 for a null record or value; 2024 for an id that is no stochastic
 * parameter (619 among them) or a value it does not accept. */
int spex_set_param(StocData *data, int id, const void *value);
/* Writes a parameter's value (4-byte int, 8-byte double, or the text with its NUL). Returns 0;
 * 2010; 2009 for an id without a field (619 among them). */
int spex_get_param(const StocData *data, int id, void *value);
/* The typed forms on a record: 2024 for an id of another kind. */
int spex_set_int_param(StocData *data, int id, int value);
int spex_get_int_param(const StocData *data, int id, int *value);
int spex_set_dou_param(StocData *data, int id, double value);
int spex_get_dou_param(const StocData *data, int id, double *value);

/* The model's forms (the work of the exports of the same names in zunka.h), which make the
 * stochastic data when the model has none (2001 when it cannot be made) and answer 2010 for a null
 * model or value. The generic pair reads and writes by the id's kind; the typed ones answer 2024
 * for an id of another kind. The integer setter also sets the model's derived (sampled) record when
 * one exists and returns that result; the other setters change the model's own record only. */
int model_set_stoc_param(SolverModel *model, int id, void *value);
int model_get_stoc_param(SolverModel *model, int id, void *value);
int model_set_stoc_int_param(SolverModel *model, int id, int value);
int model_get_stoc_int_param(SolverModel *model, int id, int *value);
int model_set_stoc_dou_param(SolverModel *model, int id, double value);
int model_get_stoc_dou_param(SolverModel *model, int id, double *value);

#endif /* MODEL_STOC_PARAMS_H */
