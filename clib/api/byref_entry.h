// By-reference entry points: a second, internal entry point beside many exports for callers
// that pass scalar arguments by reference (a pointer to the handle instead of the handle, a
// pointer to an int, a double or a routine pointer instead of the value). Each reads those
// pointers, calls its export with the values and every other argument unchanged, and returns
// the export's result unchanged. They add no checks of their own: a pointer for an argument
// taken by reference must not be NULL. They are not exported and nothing in the library calls
// them.
//
// The entry points are generated from the declarative table byref_table.def: a template reads
// the export's own signature and turns the listed positions into pointers, so that every entry
// point follows its export's argument types without a hand-written copy.
#ifndef API_BYREF_ENTRY_H
#define API_BYREF_ENTRY_H

#include <cstddef>
#include <type_traits>
#include <utility>

#include "zunka.h"

namespace byref_detail {

template <size_t Position, int... ByRef>
constexpr bool kTakenByRef = ((static_cast<int>(Position) == ByRef) || ...);

// The entry point's argument for an export argument of type T.
template <typename T, bool ByRef>
using Param = std::conditional_t<ByRef, const std::remove_cv_t<T> *, T>;

template <bool ByRef, typename P>
decltype(auto) value_of(P arg) {
  if constexpr (ByRef)
    return *arg;
  else
    return arg;
}

template <auto Export, typename Positions, int... ByRef>
struct Forwarder;

template <typename R, typename... A, R (*Export)(A...), size_t... I, int... ByRef>
struct Forwarder<Export, std::index_sequence<I...>, ByRef...> {
  static R call(Param<A, kTakenByRef<I + 1, ByRef...>>... args) {
    return Export(value_of<kTakenByRef<I + 1, ByRef...>>(args)...);
  }
};

template <auto Export>
struct Arity;
template <typename R, typename... A, R (*Export)(A...)>
struct Arity<Export> {
  static constexpr size_t value = sizeof...(A);
};

// The entry point of `Export` with the arguments at positions ByRef... taken by reference.
template <auto Export, int... ByRef>
using ByRefEntry = Forwarder<Export, std::make_index_sequence<Arity<Export>::value>, ByRef...>;

}  // namespace byref_detail

#define ZK_BYREF(name, ...)            \
  inline constexpr auto &name##ByRef = \
      byref_detail::ByRefEntry<&name __VA_OPT__(, ) __VA_ARGS__>::call;
#include "api/byref_table.def"
#undef ZK_BYREF

// Takes the first eight arguments of ZKloadNameData (the model by reference) and passes no cone
// names, so that the model's cone names stay as they are.
inline int ZKloadNameDataByRef(SolverModel *const *model, const char *title, const char *obj_name,
                               const char *rhs_name, const char *range_name, const char *bound_name,
                               char **row_names, char **col_names) {
  return ZKloadNameData(*model, title, obj_name, rhs_name, range_name, bound_name, row_names,
                        col_names, nullptr);
}

#endif
