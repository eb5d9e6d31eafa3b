// CEngineHost, the graphical program's side of the engine's host callbacks that EngineWindows
// does not serve: the program as the engine's terminal (output through the output line buffer
// into the command window, a log file or a capture buffer; command lines from the command
// window or from an automation script; the error window around engine messages), the status
// bar's progress and pane 0, the solve buttons, the busy count, the row-syntax question and the
// client memory that an automation script lends to @POINTER.
//
// Everything runs on the user-interface thread, except that a concurrent solve may send WINDOZ
// and SETFEINTFLAG from a worker thread: those pump window events only on the user-interface
// thread, and the interrupt flag they touch is atomic.
#ifndef GUI_ENGINE_HOST_H
#define GUI_ENGINE_HOST_H

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tarpf.h"

class CMainFrame;
class CMoreDlg;
class CNextBestDlg;
class CTARPOApp;
class CTextDoc;
class CTextView;
class EngineWindows;
class QFile;

// The engine's texts are Latin-1 with CR LF line ends; the editor keeps one "\n" per line end.
QString EditorTextOfEngine(std::string_view bytes);

class CEngineHost : public QObject {
  Q_OBJECT

 public:
  // The output line buffer's capacity in characters (its array holds one more byte).
  static constexpr int kOutputCapacity = 1600;
  static constexpr int kCaptureStartBytes = 1024;
  static constexpr int kCaptureGrowth = 8000;

  // One memory cell lent by an automation client: the address of a real and how many reals
  // from it on belong to the client's array.
  struct LentMemory {
    double *address = nullptr;
    int64_t available = 0;
  };

  // `outputLine` is start-up's output line buffer (kOutputCapacity + 1 bytes).
  CEngineHost(CTARPOApp *app, EngineWindows *windows, char *outputLine);
  ~CEngineHost() override;
  CEngineHost(const CEngineHost &) = delete;
  CEngineHost &operator=(const CEngineHost &) = delete;

  // Puts this object's callbacks into the table (after EngineWindows filled its own) and makes
  // it the one they reach.
  void fillCallbacks(HOSTCALLBACKS *table);
  static CEngineHost *current();

  void setFrame(CMainFrame *frame);
  void setNextBestWindow(CNextBestDlg *window);
  CNextBestDlg *nextBestWindow() const;
  // The page break of MORE, kept for the program's life so it opens where it was last closed.
  CMoreDlg *moreWindow();
  // The log file of the -l switch or the Log Output command (owned by the caller); null: none.
  void setLogFile(QFile *file) { logFile_ = file; }
  QFile *logFile() const { return logFile_; }

  // Output.
  void TextOut(const char *text, bool newline, bool direct);
  void FlushOutput();
  int pendingLength() const { return outputLength_; }
  // The command window's document, made (empty) when there is none; null when it cannot be.
  CTextDoc *ShowCommandWindow();
  CTextDoc *FindCommandWindowDocument() const;
  // Captures: reports and error messages collect the engine's output for a window of their own.
  bool IsCapturing() const;
  void PushCapture();
  // Flushes, then removes the top capture and hands over its text (empty when none was open).
  std::string PopCapture();
  int captureDepth() const { return static_cast<int>(captures_.size()); }

  // Input. EventLoop runs the program's events until a line is due, a take file was pushed or
  // the program asks the engine to stop; it gives the line (at most `capacity` characters) and
  // its length, and *stop 1 when the engine is to quit.
  void EventLoop(char *buffer, int32_t capacity, int32_t *typed, int32_t *stop);
  void ReadCommandLine(char *buffer, int32_t capacity) const;

  // Automation scripts: the lines of `script` are the engine's next command lines. While the
  // script's run lasts (beginScriptRun .. endScriptRun) the end of its lines ends the run.
  void beginScriptRun(const QByteArray &script);
  // Ends the run; true when the script's memory take is still on the engine's take stack (its
  // lines were not all read), which the caller then pops.
  bool endScriptRun();
  bool scriptPending() const { return scriptActive_; }
  // The client memory that @POINTER(N) reaches, N from `base` on; cleared by clearLentMemory.
  void lendMemory(std::vector<LentMemory> pointers, int32_t base);
  void clearLentMemory();
  // GETPTRVALS and PUTPTRVALS: 0, or 1 when pointer `number` or its `count` reals lie outside
  // the lent memory.
  int32_t GetPointerValues(int32_t number, int32_t count, double *values) const;
  int32_t PutPointerValues(int32_t number, int32_t count, const double *values) const;

  // Status and buttons.
  void UpdateSolveButtons(int32_t state);
  void SetRunFlag(bool running);
  int solveDepth() const { return solveDepth_; }
  bool isSolving() const { return solving_; }
  bool eventLoopStarted() const { return eventLoopStarted_; }

  // The engine value of a LINKTOTARP code.
  int32_t engineValue(int32_t code) const;

 signals:
  // A line was delivered to the engine (its text, without the line end).
  void lineDelivered(const QByteArray &line);
  // The engine built a new model outline (NEWOUTLINESREADY): the browser that shows the active
  // model takes it.
  void outlinesReady();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  struct Capture {
    std::string text;
  };

  bool stopRequested() const;
  bool takeReadyLine(QByteArray *line);
  bool takeScriptLine(QByteArray *line);
  void releaseScript();
  void logLine(const QByteArray &line) const;
  const LentMemory *lentCell(int32_t number, int32_t count) const;

  CTARPOApp *app_;
  EngineWindows *windows_;
  char *outputLine_;
  int outputLength_ = 0;
  std::vector<Capture> captures_;
  bool recordActive_ = false;
  QPointer<CMainFrame> frame_;
  QPointer<CNextBestDlg> nextBest_;
  std::unique_ptr<CMoreDlg> more_;
  QPointer<CTextDoc> commandWindow_;
  QFile *logFile_ = nullptr;
  bool quitSeen_ = false;
  bool eventLoopStarted_ = false;
  QByteArray script_;
  qsizetype scriptCursor_ = 0;
  bool scriptActive_ = false;
  bool scriptRun_ = false;
  bool memoryTakeHeld_ = false;
  std::vector<LentMemory> pointers_;
  int32_t pointerBase_ = 0;
  int solveDepth_ = 0;
  bool solving_ = false;

  friend struct EngineHostCallbacks;
};

#endif
