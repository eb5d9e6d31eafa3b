// Records the status calls the engine makes while it solves a model, for the status window's
// replay fixture: `record_status_session <model> <output>` takes the model and runs GO with the
// engine tests' recording host, whose table gains recorders for the status slots. One call a line:
// the callback's name and its arguments, the progress records as their 16 integers and then their
// 16 doubles (fields 1 to 16, as the engine numbers them).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/core/host_callbacks.h"
#include "engine/core/tpo_api.h"
#include "tarpf.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"

namespace {

std::ofstream g_out;

void line(const std::string &text) {
  g_out << text << '\n';
}

std::string number(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

int32_t progress(const char *name, int32_t *in, double *dn) {
  std::string text = name;
  for (int32_t i = 1; i <= kProgEntries; ++i) text += ' ' + std::to_string(in[i]);
  for (int32_t i = 1; i <= kProgEntries; ++i) text += ' ' + number(dn[i]);
  line(text);
  return 0;
}

HOSTCALLBACKS withStatusRecorders(HOSTCALLBACKS table) {
  table.STATUPD = [](void **, const int32_t *code, const int32_t *value) {
    line("STATUPD " + std::to_string(*code) + ' ' + std::to_string(*value));
    return int32_t{1};
  };
  table.NWATSUPC = [](void **, int32_t *in, double *dn) { return progress("NWATSUPC", in, dn); };
  table.WATSUPGEN = [](void **, int32_t *in, double *dn) { return progress("WATSUPGEN", in, dn); };
  table.STSMEM = [](const int64_t *free_words, const int64_t *total_words) {
    line("STSMEM " + std::to_string(*free_words) + ' ' + std::to_string(*total_words));
    return int32_t{1};
  };
  table.CLRSTS = [](const int32_t *flag) {
    line("CLRSTS " + std::to_string(*flag));
    return int32_t{1};
  };
  table.CLRSTAT = [](const int32_t *flag) {
    line("CLRSTAT " + std::to_string(*flag));
    return int32_t{1};
  };
  table.CLRSOLVETIME = [] {
    line("CLRSOLVETIME");
    return int32_t{1};
  };
  table.NULLNAME = [] {
    line("NULLNAME");
    return int32_t{1};
  };
  table.HIDESTATUSWINDOW = [] {
    line("HIDESTATUSWINDOW");
    return int32_t{1};
  };
  table.SETFEINTFLAG = [](const int32_t *flag) {
    line("SETFEINTFLAG " + std::to_string(*flag));
    return int32_t{1};
  };
  table.GETGENERATESTATUS = [](int32_t *) {
    line("GETGENERATESTATUS");
    return int32_t{1};
  };
  return table;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::cerr << "usage: record_status_session <model> <output>\n";
    return 2;
  }
  g_out.open(argv[2]);
  TestEngine engine{2000000};
  RecordingHost host;
  host.command_window_line = "x";
  const HOSTCALLBACKS table = withStatusRecorders(hostCallbacks());
  SETHOSTCALLBACKS(&table);
  CREATEZUNKA(engine.tpo);
  host.input = {std::string("TAKE ") + argv[1], "GO"};
  void *context = nullptr;
  COMMND(engine.work, engine.tpo, &context);
  std::cout << host.screenText();
  DELETEZUNKA(engine.tpo);
  return g_out ? 0 : 1;
}
