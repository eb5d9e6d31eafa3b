// CMainFrame, the program's main window: the MDI area that holds the document windows, and the
// place where the engine's command loop is entered once start-up has finished. Start-up queues a
// call of runEngine, so that the loop starts only when the event loop runs.
#ifndef GUI_MAIN_FRAME_H
#define GUI_MAIN_FRAME_H

#include <QMainWindow>
#include <QMdiArea>
#include <functional>

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(QWidget *parent = nullptr);

  QMdiArea *mdiArea() const { return mdi_; }
  // The document windows, not counting minimised ones (their icons are no windows of their own).
  int CountDocumentWindows() const;
  // The topmost document window; null when none.
  QMdiSubWindow *ActiveChildFrame() const;

  // What runEngine calls: the engine's command loop, which returns when the user quits; then
  // engineLoopEnded asks for the program's exit.
  void setEngineLoop(std::function<void()> loop) { engineLoop_ = std::move(loop); }
  bool engineLoopEntered() const { return engineLoopEntered_; }

 public slots:
  // Runs the engine loop once, then the program's exit.
  void runEngine();

 signals:
  void engineLoopEnded();

 private:
  QMdiArea *mdi_;
  std::function<void()> engineLoop_;
  bool engineLoopEntered_ = false;
};

#endif
