// CTARPOStatBar, the main frame's status bar: nine panes in a fixed order, the first of which
// shows messages and can be locked, so that the prompts of menus and buttons do not overwrite a
// message the program put there around a long operation (the host callbacks SETPANE0LOCK2 and
// SETPANE0UNLOCK end here). The second pane stretches and hosts the progress bar; the others are
// indicators, each as wide as its template text and blank while off.
#ifndef GUI_TARPO_STAT_BAR_H
#define GUI_TARPO_STAT_BAR_H

#include <QStatusBar>
#include <QString>
#include <array>

class QLabel;

class CTARPOStatBar : public QStatusBar {
  Q_OBJECT

 public:
  enum Pane {
    kMessagePane = 0,
    kProgressPane = 1,
    kCapsPane = 2,
    kNumPane = 3,
    kOverwritePane = 4,
    kModifiedPane = 5,
    kSolvePane = 6,
    kPositionPane = 7,
    kClockPane = 8,
    kPaneCount = 9,
  };

  explicit CTARPOStatBar(QWidget *parent = nullptr);

  // The message pane's text unless the pane is locked; false (nothing changed) while it is.
  bool SetMessageText(const QString &text);
  // Writes pane 0 at once and locks it.
  void SetPane0Locked(const QString &text);
  // Writes pane 0 at once and unlocks it.
  void SetPane0Unlocked(const QString &text);
  bool isPane0Locked() const { return locked_; }

  // An indicator pane shows `text` while on and nothing while off.
  void SetIndicator(Pane pane, bool on, const QString &text);
  void SetPaneText(Pane pane, const QString &text);
  QString paneText(Pane pane) const;
  QLabel *pane(Pane pane) const { return panes_[pane]; }

 private:
  void writePane0(const QString &text);

  std::array<QLabel *, kPaneCount> panes_{};
  bool locked_ = false;
};

#endif
