// Names of parameterized tests, which gtest takes as letters, digits and '_' only: a public test
// file by its set and base name ("netlib/afiro.mps.gz" gives "netlib_afiro"), a setting by the
// words of its name, a combination by its parts joined with '_'. INSTANTIATE_TEST_SUITE_P(...,
// ParamName()) names each test so.
#ifndef TESTS_SUPPORT_TEST_NAMES_H
#define TESTS_SUPPORT_TEST_NAMES_H

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <tuple>

namespace zktest {

inline std::string name_part(std::string_view text) {
  std::string name(text);
  for (char &c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

inline std::string file_name_part(std::string_view file) {
  const size_t base = file.rfind('/') + 1;  // npos + 1 is 0: no folder
  return name_part(file.substr(0, file.find('.', base)));
}

inline std::string param_part(const char *file) {
  return file_name_part(file);
}

template <class T>
requires requires(const T &t) {
  t.file;
}
std::string param_part(const T &param) {
  return file_name_part(param.file);
}

template <class T>
requires(
    requires(const T &t) { t.name; } && !requires(const T &t) { t.file; }) std::string
    param_part(const T &param) {
  return name_part(param.name);
}

template <class... T>
std::string param_part(const std::tuple<T...> &params) {
  std::string name;
  std::apply(
      [&name](const auto &...p) { ((name += (name.empty() ? "" : "_") + param_part(p)), ...); },
      params);
  return name;
}

struct ParamName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P> &info) const {
    return param_part(info.param);
  }
};

}  // namespace zktest

#endif
