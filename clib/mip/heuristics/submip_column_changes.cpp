// The sub-MIP's column changes (see submip_column_changes.h).
#include "mip/heuristics/submip_column_changes.h"

#include <cstddef>
#include <new>

#include "mip/heuristics/submip_shape.h"

namespace {

// Goes through the records in order, so for a column recorded twice the later value stands.
template <typename T>
void write(std::vector<T> *target, const std::vector<int> &cols, const std::vector<T> &values) {
  for (std::size_t k = 0; k < cols.size(); ++k) (*target)[cols[k]] = values[k];
}

// The kept values, the latest record first, so that a column recorded twice ends with the value
// it had before the first.
template <typename T>
void write_back(std::vector<T> *target, const std::vector<int> &cols, const std::vector<T> &kept) {
  // The index is unsigned, so the test comes before the decrement; an empty list never enters the
  // loop. With upper bound 10 set to 5, applied, then set to 2, the kept values are 10 and 5: 5 is
  // written first, 10 last.
  for (std::size_t k = cols.size(); k-- > 0;) (*target)[cols[k]] = kept[k];
}

}  // namespace

bool SubMipColumnChanges::reserve(int n) {
  try {
    for (std::vector<int> *v : {&type_cols_, &lower_cols_, &upper_cols_}) v->reserve(n);
    for (std::vector<double> *v : {&lower_new_, &lower_old_, &upper_new_, &upper_old_})
      v->reserve(n);
    types_new_.reserve(n);
    types_old_.reserve(n);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

void SubMipColumnChanges::retype(const SubMipShape &shape, int j, char type) {
  type_cols_.push_back(j);
  // The earlier type is read from the shape now, not at apply, so the shape must not change in
  // between by other means, or undo would bring back a stale value.
  types_old_.push_back(shape.col_types[j]);
  types_new_.push_back(type);
}

void SubMipColumnChanges::set_lower(const SubMipShape &shape, int j, double v) {
  lower_cols_.push_back(j);
  lower_old_.push_back(shape.lower[j]);
  lower_new_.push_back(v);
}

void SubMipColumnChanges::set_upper(const SubMipShape &shape, int j, double v) {
  upper_cols_.push_back(j);
  upper_old_.push_back(shape.upper[j]);
  upper_new_.push_back(v);
}

// The records stay in place, since undo needs their columns and kept values.
void SubMipColumnChanges::apply(SubMipShape *shape) const {
  write(&shape->col_types, type_cols_, types_new_);
  write(&shape->lower, lower_cols_, lower_new_);
  write(&shape->upper, upper_cols_, upper_new_);
}

void SubMipColumnChanges::undo(SubMipShape *shape) {
  write_back(&shape->lower, lower_cols_, lower_old_);
  write_back(&shape->upper, upper_cols_, upper_old_);
  write_back(&shape->col_types, type_cols_, types_old_);
  // Clearing keeps the vectors' capacity, so the room from reserve serves the next round of
  // changes.
  for (std::vector<int> *v : {&type_cols_, &lower_cols_, &upper_cols_}) v->clear();
  for (std::vector<double> *v : {&lower_new_, &lower_old_, &upper_new_, &upper_old_}) v->clear();
  types_new_.clear();
  types_old_.clear();
}
