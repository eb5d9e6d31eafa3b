// The stochastic data record a model owns: the stochastic parameters' settings, the names of
// the stochastic parameters its instruction lists use and their target correlation. The
// stochastic core adds its structure, event tree and derived records here as it grows.
#ifndef MODEL_STOC_RECORD_H
#define MODEL_STOC_RECORD_H

#include <cstdint>

struct TripletMatrix;

// Stochastic settings ids run from 600 to 642, one int and one double slot per id.
constexpr int kStocFirstParamId = 600;
constexpr int kStocLastParamId = 642;
constexpr int kStocParamSlots = kStocLastParamId - kStocFirstParamId + 1;

struct StocData {
  int32_t int_params[kStocParamSlots];
  double dou_params[kStocParamSlots];
  // The names of the instruction lists' stochastic parameters in index order: zero-terminated
  // texts one after the other, name k starting at par_name_offsets[k]. Heap blocks; null when
  // the model was given no names.
  int32_t num_par_names;
  int64_t par_names_length;
  char *par_names;
  int32_t *par_name_offsets;
  // The target correlation of the stochastic parameters as ZKloadCorrelationMatrix stored it
  // (the unit diagonal complete, dimension the number of parameters); null until loaded. Owned:
  // the record and its three arrays are heap blocks.
  TripletMatrix *target_correlation;
};

#endif
