// The recording test host (see recording_host.h).
#include "tests/engine/recording_host.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/core/host_callbacks.h"

namespace {

// Plays the host for the engine's callbacks: they log their calls in a RecordingHost and answer
// from values that the test has put there. The callbacks are plain functions, so they reach the
// object through this one pointer, which the constructor sets and the destructor clears. They use
// it unchecked, so the host must outlive every engine call that can reach them. Only one host may
// exist at a time, since a second would take over the pointer and clear it for both. Afterwards
// the test reads the log through callsNamed, screenText and messageNumbers.
RecordingHost *g_host = nullptr;

// Gives a call the form NAME(a,b), such as PUTPTRVALS(3,2). callsNamed and messageNumbers take the
// text apart again, so the form must stay in step with them.
std::string join(const std::string &name, std::initializer_list<std::string> args) {
  std::string call = name + "(";
  bool first = true;
  for (const std::string &arg : args) {
    if (!first) call += ",";
    call += arg;
    first = false;
  }
  return call + ")";
}

void record(std::string call) {
  g_host->calls.push_back(std::move(call));
}

// The text is read up to its terminating null; the length argument is ignored. Pieces collect in
// pending until a call asks for a new line: "ab" without one and then "cd" with one give the
// single screen line "abcd".
int32_t textOut(const char *text, int32_t, const int32_t *newline, const int32_t *direct) {
  record("TEXTOUTF(" + std::string(text) + "|" + std::to_string(*newline) + "|" +
         std::to_string(*direct) + ")");
  g_host->pending += text;
  if (*newline) {
    g_host->screen.push_back(g_host->pending);
    g_host->pending.clear();
  }
  return 1;
}

int32_t printb() {
  record("PRINTB");
  return 1;
}

int32_t more() {
  record("MORE");
  return 1;
}

int32_t readcl(char *buffer, int32_t capacity) {
  record("READCL");
  // One byte is kept for the terminating null, so the capacity must be at least 1; with 4, "solve"
  // arrives as "sol". The line is not used up, and the next call reads it again.
  const size_t n = std::min(g_host->command_window_line.size(), size_t(capacity - 1));
  std::memcpy(buffer, g_host->command_window_line.data(), n);
  buffer[n] = '\0';
  return 1;
}

int32_t eventloop(char *buffer, int32_t capacity, int32_t *length, int32_t *stop) {
  record("EVENTLOOP");
  // An empty queue answers with the stop flag, which ends the input once the test's lines are used
  // up.
  if (g_host->input.empty()) {
    *stop = 1;
    *length = 0;
    return 1;
  }
  // A copy is needed because pop_front destroys the queued string before its text is used.
  const std::string line = g_host->input.front();
  g_host->input.pop_front();
  // No null is added, so the whole capacity may be filled and the caller has to go by the length.
  // What does not fit is lost, as the line has already left the queue.
  const size_t n = std::min(line.size(), size_t(capacity));
  std::memcpy(buffer, line.data(), n);
  *length = static_cast<int32_t>(n);
  *stop = 0;
  return 1;
}

// The answer comes back by length, without a terminating null, and stays set for later calls.
int32_t getrspc(const char *prompt, int32_t, char *answer, int32_t capacity, int32_t *length) {
  record(join("GETRSPC", {prompt}));
  const size_t n = std::min(g_host->dialog_answer.size(), size_t(capacity));
  std::memcpy(answer, g_host->dialog_answer.data(), n);
  *length = static_cast<int32_t>(n);
  return 1;
}

int32_t record_(TPOTYPE *, const int32_t *flag) {
  record(join("RECORD", {std::to_string(*flag)}));
  return 1;
}

int32_t ebox(const int32_t *number) {
  record(join("EBOX", {std::to_string(*number)}));
  return 1;
}

int32_t gotolf(const int32_t *line) {
  record(join("GOTOLF", {std::to_string(*line)}));
  return 1;
}

// The log holds only the name; the text goes to warn_text, where a later warning replaces it.
int32_t warn(const char *text, int32_t, int32_t *halt) {
  record("WARN");
  g_host->warn_text = text;
  *halt = g_host->warn_halt;
  return 1;
}

int32_t stability(const int32_t *flag) {
  record(join("SETTARPOSTABILITYFLAG", {std::to_string(*flag)}));
  return 1;
}

int32_t putptrvals(void **, const int32_t *pointer, const int32_t *count, const double *values) {
  record(join("PUTPTRVALS", {std::to_string(*pointer), std::to_string(*count)}));
  // A positive result set by the test is returned as a failure: the call is in the log, but no
  // values are kept. Here 0 means success, unlike the callbacks that return 1.
  if (g_host->pointer_result > 0) return g_host->pointer_result;
  // The values are copied, because the array belongs to the caller and may change after the call.
  g_host->pointer_writes.push_back({*pointer, std::vector<double>(values, values + *count)});
  return 0;
}

int32_t getptrvals(void **, const int32_t *pointer, const int32_t *count, double *values) {
  record(join("GETPTRVALS", {std::to_string(*pointer), std::to_string(*count)}));
  const auto found = g_host->pointer_memory.find(*pointer);
  // An unknown pointer, or a request for more values than are stored, fails with 1 and leaves the
  // output untouched. With 3 stored, a request for 2 gets the first two.
  if (found == g_host->pointer_memory.end() || static_cast<size_t>(*count) > found->second.size()) {
    return 1;
  }
  std::copy(found->second.begin(), found->second.begin() + *count, values);
  return 0;
}

// The return value is itself the halt answer, where warn passes it through an argument.
int32_t paws(TPOTYPE *, const char *text, int32_t length, const int32_t *count) {
  record(join("PAWS", {std::to_string(length), std::to_string(*count)}));
  g_host->pause_text = text;
  return g_host->pause_halt;
}

int32_t sigboxf(const char *text, int32_t length) {
  record(join("SIGBOXF", {std::string(text, static_cast<size_t>(length))}));
  return 1;
}

// Polls are counted, not recorded: a loop polls once per turn. The user interrupts while
// `interrupt` is set, or from poll `interrupt_at` on.
int32_t userinterrupt(void **, int32_t *flag) {
  // Counting comes before the comparison, so the first poll is number 1. With interrupt_at at 3,
  // polls 1 and 2 go on and the third interrupts; 0 turns this trigger off.
  ++g_host->interrupt_polls;
  const bool reached = g_host->interrupt_at > 0 && g_host->interrupt_polls >= g_host->interrupt_at;
  *flag = g_host->interrupt != 0 || reached ? 1 : 0;
  return 1;
}

int32_t getrtic(const char *name, int32_t, const int32_t *mode, double *value, int32_t *status) {
  record(join("GETRTIC", {name, std::to_string(*mode)}));
  *status = 1;
  *value = 0.0;
  // With no answer queued, the status 1 and value 0.0 set above stand. Otherwise each call uses up
  // one answer.
  if (g_host->rtic_answers.empty()) return 1;
  *status = g_host->rtic_answers.front().status;
  *value = g_host->rtic_answers.front().value;
  g_host->rtic_answers.pop_front();
  return 1;
}

// The reports' items: the name up to its length and the two values in the shortest form.
int32_t recvar(const char *name, int32_t length, const double *first, const double *second) {
  const auto shortest = [](double v) {
    char buffer[32];
    // to_chars writes no terminating null, so the string is built from the start and end pointers.
    // The shortest form of a double fits in 32 characters, and 0.5 gives "0.5".
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
  };
  record(join("RECVAR", {std::string(name, static_cast<size_t>(length)), shortest(*first),
                         shortest(*second)}));
  return 1;
}

int32_t markAsRowSyntax(TPOTYPE *) {
  record("MARKASZUNKAMODEL");
  return g_host->row_syntax_answer;
}

int32_t selectMultiMipSolution() {
  record("SELECTMULTIMIPSOLUTION");
  return 1;
}

// Every callback it does not record answers as the null host does, so the table is complete.
HOSTCALLBACKS recordingTable() {
  // The table is built anew and returned by value, so a caller can alter its own copy, as
  // askOnTheCommandLine does.
  HOSTCALLBACKS table = nullHostCallbacks();
  table.TEXTOUTF = textOut;
  table.PRINTB = printb;
  table.MORE = more;
  table.READCL = readcl;
  table.EVENTLOOP = eventloop;
  table.GETRSPC = getrspc;
  table.RECORD = record_;
  table.EBOX = ebox;
  table.GOTOLF = gotolf;
  table.WARN = warn;
  table.SETTARPOSTABILITYFLAG = stability;
  table.PUTPTRVALS = putptrvals;
  table.GETPTRVALS = getptrvals;
  table.PAWS = paws;
  table.SIGBOXF = sigboxf;
  table.GETRTIC = getrtic;
  table.USERINTERRUPT = userinterrupt;
  table.MARKASZUNKAMODEL = markAsRowSyntax;
  table.RECVAR = recvar;
  table.SELECTMULTIMIPSOLUTION = selectMultiMipSolution;
  return table;
}

}  // namespace

RecordingHost::RecordingHost() {
  // Set before the table is installed, so that no callback can run while the pointer is still
  // null.
  g_host = this;
  HOSTCALLBACKS table = recordingTable();
  SETHOSTCALLBACKS(&table);
}

// Installs the full table again, which undoes askOnTheCommandLine. The log and the queued answers
// are kept.
void RecordingHost::serveRunTimeDialogs() {
  HOSTCALLBACKS table = recordingTable();
  SETHOSTCALLBACKS(&table);
}

// Only GETRTIC is taken out; the other callbacks go on recording.
void RecordingHost::askOnTheCommandLine() {
  HOSTCALLBACKS table = recordingTable();
  table.GETRTIC = nullptr;
  SETHOSTCALLBACKS(&table);
}

RecordingHost::~RecordingHost() {
  // The callbacks are removed before the pointer is cleared, the reverse of the constructor, so
  // none is left installed with a null host.
  SETHOSTCALLBACKS(nullptr);
  g_host = nullptr;
}

std::vector<std::string> RecordingHost::callsNamed(
    std::initializer_list<const char *> names) const {
  std::vector<std::string> out;
  for (const std::string &call : calls) {
    // A call logged without arguments, such as MORE, has no bracket; find then gives npos and
    // substr returns the whole text, so it matches too.
    const std::string name = call.substr(0, call.find('('));
    if (std::any_of(names.begin(), names.end(), [&](const char *n) { return name == n; })) {
      out.push_back(call);
    }
  }
  return out;
}

std::string RecordingHost::screenText() const {
  std::string all;
  for (const std::string &line : screen) all += line + "\n";
  // Text still waiting for its new line is added without one, so an unfinished line can be told
  // from a finished one.
  return all + pending;
}

std::vector<int32_t> RecordingHost::messageNumbers() const {
  std::vector<int32_t> numbers;
  // "EBOX(" is 5 characters long, and stoi stops at the closing bracket: "EBOX(72)" gives 72.
  for (const std::string &call : callsNamed({"EBOX"})) numbers.push_back(std::stoi(call.substr(5)));
  return numbers;
}
