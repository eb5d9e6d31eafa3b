// The harness every test of the graphical program uses.
//
// - The fixed environment: the tests run offscreen (or under Xvfb) with the private font
//   configuration set by CTest; applyTestLook gives the application one style, its palette, one
//   font and no animations or caret blinking, and a fixed clock stands in for the time of day.
// - Screenshots: checkScreenshot grabs a window at a fixed size, saves it to the build's
//   screens folder and compares it with the reference in tests/gui/ref: a pixel is bad when a
//   channel differs by more than the tolerance, and the check passes while bad pixels stay within
//   the allowed fraction. A mismatch leaves <name>.diff.png beside the shot (red where pixels
//   differ). UPDATE_SCREENSHOTS=1 rewrites the references; SKIP_SCREENSHOTS=1 (the Xvfb run,
//   whose references would differ) skips the comparison and keeps the rest of each test.
// - widgetTree: a text dump of the visible widgets with their texts, for exact structural checks.
// - whenModal: drives a modal dialog or message box that the code under test opens with exec(),
//   and always closes it, so that a failed check never leaves a test waiting.
#ifndef TESTS_GUI_HARNESS_GUI_TEST_H
#define TESTS_GUI_HARNESS_GUI_TEST_H

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "gui/app_clock.h"
#include "gui/tarpo_app.h"

struct ImageTolerance {
  int channel = 0;           // largest channel difference (0..255) that still counts as equal
  double badFraction = 0.0;  // share of pixels allowed to differ by more
};
// Dialogs and frames: antialiasing may move a few edge pixels.
inline constexpr ImageTolerance kWidgetTolerance{8, 0.001};
// Windows we paint ourselves.
inline constexpr ImageTolerance kExact{0, 0.0};

struct ImageComparison {
  bool ok = false;
  QString message;
};

ImageComparison compareImages(const QImage &actual, const QImage &reference,
                              const ImageTolerance &tolerance);
// Red where the two images differ (or do not overlap), the shot in grey elsewhere.
QImage diffImage(const QImage &actual, const QImage &reference);
// Activates the window, gives it `size` (when valid), grabs it and compares it with its reference.
ImageComparison checkScreenshot(QWidget *window, const QString &name,
                                const ImageTolerance &tolerance, QSize size = QSize());
bool screenshotsSkipped();

QString widgetTree(const QWidget *root);

// Makes the window the active one (no window manager does it) and waits until it is.
bool activate(QWidget *window);

// One style, its palette, one font, no blinking or animation.
void applyTestLook(QApplication &app);
// A clock that always reads the given local time.
AppClock fixedClock(const QDateTime &time);

// Calls `drive` on the first modal widget of type T that becomes active within timeoutMs, after
// activating it, and closes it afterwards if it is still open. *result holds the text `drive`
// returned (empty = all well) or why nothing was driven; check it after the blocking call.
template <class T>
std::shared_ptr<QString> whenModal(std::function<QString(T *)> drive, int timeoutMs = 5000) {
  auto result = std::make_shared<QString>(
      QStringLiteral("no modal %1 appeared").arg(QLatin1String(T::staticMetaObject.className())));
  auto *timer = new QTimer(qApp);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, qApp, [=] {
    T *widget = qobject_cast<T *>(QApplication::activeModalWidget());
    if (!widget) {
      if (clock->elapsed() > timeoutMs) timer->stop(), timer->deleteLater();
      return;
    }
    timer->stop();
    timer->deleteLater();
    activate(widget);
    QPointer<T> guard(widget);
    *result = drive(widget);
    if (guard && guard->isVisible()) {
      if (result->isEmpty()) *result = QStringLiteral("the dialog was still open after driving it");
      if (auto *dialog = qobject_cast<QDialog *>(guard.data())) {
        dialog->reject();
      } else {
        guard->close();
      }
    }
  });
  timer->start();
  return result;
}

// Drives the next popup menu from the keyboard: its items are recorded ("-" for a separator,
// "!" before a disabled one) and `choice` is picked with the arrow keys and Return, or Escape
// closes the menu when `choice` is empty.
std::shared_ptr<QStringList> whenPopup(const QString &choice);

// Waits until `condition` holds or timeoutMs passes; true when it holds.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 2000);

// The test program's main: the application object of the program under test, the fixed look,
// then the test functions of `Suite`.
#define GUI_TEST_MAIN(Suite)                 \
  int main(int argc, char **argv) {          \
    CTARPOApp app(argc, argv);               \
    applyTestLook(app);                      \
    Suite suite;                             \
    return QTest::qExec(&suite, argc, argv); \
  }

#endif
