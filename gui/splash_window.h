// CSplashWnd, the window shown over the main frame while the program starts: our own picture,
// centred, closed by its timer after 2.5 seconds or by the first key or mouse-button press,
// which it swallows: while it exists it sees every event of the program first, before the
// shortcuts and the windows do. At most one exists; the program's
// start-up enables it unless it was started for embedding or automation, and the main frame
// shows it when the SPLASH option is on.
#ifndef GUI_SPLASH_WINDOW_H
#define GUI_SPLASH_WINDOW_H

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>

class CSplashWnd : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHideAfterMs = 2500;
  static constexpr int kWidth = 648;
  static constexpr int kHeight = 460;

  // The program-wide enable flag, read by ShowSplash.
  static void EnableSplash(bool enable);
  static bool isSplashEnabled();
  // Creates and shows the splash over `mainFrame` when enabled and none exists yet.
  static void ShowSplash(QWidget *mainFrame);
  // The splash window while it exists, else null.
  static CSplashWnd *current();
  // The picture's source; a null picture shows no splash. Tests replace it.
  using PictureSource = std::function<QPixmap()>;
  static void setPictureSource(PictureSource source);
  // Our own picture of the program, kWidth by kHeight.
  static QPixmap DrawPicture();

  const QTimer &hideTimer() const { return timer_; }

  // A key or mouse-button press (left, right or middle) closes the splash and gives true: the
  // event is not processed further. A key's shortcut check is swallowed too, so that no shortcut
  // runs for it.
  bool HideSplashOnInput(QEvent *event);

 public slots:
  // Closes the splash (what its timer does) and refreshes the main window.
  void HideSplash();

 protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  CSplashWnd(const QPixmap &picture, QWidget *mainFrame);

  QPixmap picture_;
  QTimer timer_;
};

#endif
