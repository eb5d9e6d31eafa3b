/*
 * stoc_params.h: the stochastic-programming parameters of a model, as the rest of the library
 * reaches them.
 *
 * The values live in the model's stochastic data (`stoc_data`), which is made on first use.
 * This is the parameter part of the stochastic data only: it keeps every stochastic parameter
 * with its default and hands values back as they were set; the stochastic core replaces it with
 * the full record, its value checks and its derived records. The record is one heap block, so
 * the model's release of its stochastic data frees it.
 */
#ifndef MODEL_STOC_PARAMS_H
#define MODEL_STOC_PARAMS_H

#include "zunka.h"

/* True (1) for the stochastic integer ids (43 and 600-642 apart from the double ids, 630 and
 * 631) and the stochastic double ids (616-618, 625-628, 635, 638 and 641). */
int spex_is_stoc_int_param(int id);
int spex_is_stoc_dou_param(int id);

/* Sets a stochastic parameter from the int or double `value` points to (by the id's kind),
 * making the model's stochastic data when it has none. Returns 0; 2010 without model or value;
 * 2001 when the data cannot be made; 2024 for an id that is no stochastic parameter. Ids 43 and
 * 642 are one stored value, the name-data level. */
int ZKsetModelStocParameter(SolverModel *model, int id, void *value);
/* The typed integer form: 2024 for an id that is no stochastic integer id. */
int ZKsetModelStocIntParameter(SolverModel *model, int id, int value);
/* Writes the value of a stochastic parameter (an int or a double by the id's kind), making the
 * stochastic data when it is missing. Returns 0; 2010 without model or value; 2001; 2009 for an
 * id it does not keep. */
int ZKgetModelStocParameter(SolverModel *model, int id, void *value);

#endif /* MODEL_STOC_PARAMS_H */
