// A host for engine tests: it installs itself as the engine's callback table, records every call
// the engine makes (in order, with its arguments), collects the screen text, and answers input
// requests from a queue of lines. Destroying it removes the table.
#ifndef TESTS_ENGINE_RECORDING_HOST_H
#define TESTS_ENGINE_RECORDING_HOST_H

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class RecordingHost {
 public:
  RecordingHost();
  ~RecordingHost();
  RecordingHost(const RecordingHost &) = delete;
  RecordingHost &operator=(const RecordingHost &) = delete;

  // Every call, as "NAME" or "NAME(arg,arg)"; TEXTOUTF as "TEXTOUTF(text|newline|direct)";
  // RECVAR with the name and its two values ("RECVAR(X,1.5,0)").
  std::vector<std::string> calls;
  // The screen: lines ended by a newline, and the text written since the last one.
  std::vector<std::string> screen;
  std::string pending;
  // Everything shown so far: the finished lines, each with its newline, then the pending text.
  std::string screenText() const;

  // Answers: lines for EVENTLOOP (when the queue is empty the host asks the engine to stop),
  // the command window's last line for READCL, the GETRSPC answer, the WARN halt word.
  std::deque<std::string> input;
  std::string command_window_line;
  std::string dialog_answer;
  int32_t warn_halt = 0;
  // The USERINTERRUPT flag (bit 0 set: the user interrupts) and the MARKASZUNKAMODEL answer
  // (bit 0 set: the text is in the row syntax).
  int32_t interrupt = 0;
  int32_t row_syntax_answer = 0;
  // The last @WARN text.
  std::string warn_text;
  // The last pause text (up to its terminator) and the PAWS result (bit 0 set asks to stop).
  std::string pause_text;
  int32_t pause_halt = 0;
  // USERINTERRUPT: the polls so far, and the poll from which on the user interrupts (0 never).
  int32_t interrupt_polls = 0;
  int32_t interrupt_at = 0;
  // PUTPTRVALS: the values written, by call, and the result the host gives (above 0 refuses).
  struct PointerWrite {
    int32_t pointer;
    std::vector<double> values;
  };
  std::vector<PointerWrite> pointer_writes;
  int32_t pointer_result = 0;
  // GETPTRVALS: the caller's memory by pointer number (a pointer not here, or asked for more
  // values than it holds, is refused).
  std::map<int32_t, std::vector<double>> pointer_memory;

  // Run-time input dialogs (GETRTIC): each answer is a status (0 a value, 1 cancelled) and the
  // value typed; an empty queue cancels. askOnTheCommandLine() takes the dialogs away, as from a
  // host that has none (the engine then asks on the command line); serveRunTimeDialogs() gives
  // them back.
  struct DialogAnswer {
    int32_t status;
    double value;
  };
  std::deque<DialogAnswer> rtic_answers;
  void serveRunTimeDialogs();
  void askOnTheCommandLine();

  // The calls whose name is one of the given, in order.
  std::vector<std::string> callsNamed(std::initializer_list<const char *> names) const;
  // The numbers of the engine messages shown so far (the EBOX calls), in order.
  std::vector<int32_t> messageNumbers() const;
};

#endif
