/*
 * Gives GUI tests their fixed look, image comparison, widget dumps and event-driven waiting.
 * checkScreenshot brings a window to the front, grabs it and passes the shot through
 * compareImages, calling diffImage only after a mismatch. Waiting works by polling: waitFor pumps
 * events until a condition holds, and whenPopup leaves a timer running that acts once a menu is
 * up. whenPopup must therefore be called before the step that opens the menu. Two environment
 * variables, read at each check, decide whether a shot is compared, written as the reference or
 * not taken.
 */
#include "tests/gui/harness/gui_test.h"

#include <QAbstractButton>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cstdlib>

namespace {

// The largest single-channel gap counts, not the sum: gaps of 3, 8, 0 and 0 give 8, which a
// tolerance of 8 still accepts.
int channelDelta(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

QString visibleText(const QWidget *widget) {
  if (auto *label = qobject_cast<const QLabel *>(widget)) return label->text();
  if (auto *button = qobject_cast<const QAbstractButton *>(widget)) return button->text();
  if (auto *edit = qobject_cast<const QLineEdit *>(widget)) {
    // Masked fields show one asterisk per character, so a dump reveals the length but not the
    // text.
    return edit->echoMode() == QLineEdit::Normal ? edit->text()
                                                 : QString(edit->text().size(), u'*');
  }
  if (auto *text = qobject_cast<const QPlainTextEdit *>(widget)) return text->toPlainText();
  return QString();
}

void dumpWidget(const QWidget *widget, int depth, QString *out) {
  // A hidden widget ends the walk here, so its whole subtree is left out.
  if (!widget->isVisible()) return;
  *out += QString(depth * 2, u' ') + QLatin1String(widget->metaObject()->className());
  if (!widget->objectName().isEmpty()) *out += u'#' + widget->objectName();
  const QString text = visibleText(widget);
  if (!text.isEmpty()) *out += QStringLiteral(" \"") + text + u'"';
  *out += u'\n';
  for (const QObject *child : widget->children()) {
    const auto *childWidget = qobject_cast<const QWidget *>(child);
    // A dialog or menu can be a child object yet a window of its own; it is not part of this
    // window's tree.
    if (childWidget && !childWidget->isWindow()) dumpWidget(childWidget, depth + 1, out);
  }
}

}  // namespace

ImageComparison compareImages(const QImage &actualIn, const QImage &referenceIn,
                              const ImageTolerance &tolerance) {
  // ARGB32 stores one QRgb per pixel, which the scan line casts below rely on.
  const QImage actual = actualIn.convertToFormat(QImage::Format_ARGB32);
  const QImage reference = referenceIn.convertToFormat(QImage::Format_ARGB32);
  if (actual.size() != reference.size()) {
    return {false, QStringLiteral("size %1x%2, reference %3x%4")
                       .arg(actual.width())
                       .arg(actual.height())
                       .arg(reference.width())
                       .arg(reference.height())};
  }
  qint64 bad = 0;
  int largest = 0;
  for (int y = 0; y < actual.height(); ++y) {
    const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
    const auto *b = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
    for (int x = 0; x < actual.width(); ++x) {
      const int delta = channelDelta(a[x], b[x]);
      largest = std::max(largest, delta);
      if (delta > tolerance.channel) ++bad;
    }
  }
  const qint64 total = qint64{actual.width()} * actual.height();
  // The allowance is rounded down: a 360x170 shot has 61200 pixels, so a fraction of 0.001 allows
  // 61 bad ones. A fraction of 0 allows none.
  const bool ok = bad <= static_cast<qint64>(tolerance.badFraction * static_cast<double>(total));
  return {ok, QStringLiteral("%1 of %2 pixels differ by more than %3 (largest difference %4)")
                  .arg(bad)
                  .arg(total)
                  .arg(tolerance.channel)
                  .arg(largest)};
}

QImage diffImage(const QImage &actualIn, const QImage &referenceIn) {
  const QImage actual = actualIn.convertToFormat(QImage::Format_ARGB32);
  const QImage reference = referenceIn.convertToFormat(QImage::Format_ARGB32);
  // Covers the larger width and height of the two, so areas present in only one image show up red.
  QImage diff(actual.size().expandedTo(reference.size()), QImage::Format_ARGB32);
  for (int y = 0; y < diff.height(); ++y) {
    for (int x = 0; x < diff.width(); ++x) {
      const bool both = actual.rect().contains(x, y) && reference.rect().contains(x, y);
      // This test is exact, so pixels within the tolerance also turn red. Checking both first
      // keeps pixel() inside each image.
      if (!both || actual.pixel(x, y) != reference.pixel(x, y)) {
        diff.setPixel(x, y, qRgb(255, 0, 0));
      } else {
        // Maps grey 0..255 to 128..255, pale enough for the red to stand out.
        const int grey = qGray(actual.pixel(x, y)) / 2 + 128;
        diff.setPixel(x, y, qRgb(grey, grey, grey));
      }
    }
  }
  return diff;
}

bool screenshotsSkipped() {
  return qEnvironmentVariableIntValue("SKIP_SCREENSHOTS") == 1;
}

ImageComparison checkScreenshot(QWidget *window, const QString &name,
                                const ImageTolerance &tolerance, QSize size) {
  // The default QSize() is invalid and leaves the window's size alone.
  if (size.isValid()) window->setFixedSize(size);
  if (!window->isVisible()) window->show();
  activate(window);
  QCoreApplication::processEvents();
  // Skipping comes after showing and activating, because later test steps may send keys to this
  // window.
  if (screenshotsSkipped()) return {true, QStringLiteral("screenshots skipped")};
  QDir().mkpath(QStringLiteral(TARPO_GUI_SCREENS_DIR));
  const QImage shot = window->grab().toImage();
  const QString out = QStringLiteral(TARPO_GUI_SCREENS_DIR "/") + name;
  const QString reference = QStringLiteral(TARPO_GUI_REF_DIR "/") + name + QStringLiteral(".png");
  // Saved before the reference is looked up, so a shot exists even when the reference is missing.
  shot.save(out + QStringLiteral(".png"));
  if (qEnvironmentVariableIntValue("UPDATE_SCREENSHOTS") == 1) {
    shot.save(reference);
    return {true, QStringLiteral("reference written: ") + reference};
  }
  const QImage expected(reference);
  if (expected.isNull()) {
    return {false,
            QStringLiteral("no reference %1 (UPDATE_SCREENSHOTS=1 writes it)").arg(reference)};
  }
  ImageComparison comparison = compareImages(shot, expected, tolerance);
  if (!comparison.ok) diffImage(shot, expected).save(out + QStringLiteral(".diff.png"));
  return comparison;
}

QString widgetTree(const QWidget *root) {
  QString out;
  dumpWidget(root, 0, &out);
  return out;
}

bool activate(QWidget *window) {
  window->raise();
  window->activateWindow();
  return waitFor([window] { return QApplication::activeWindow() == window; }, 1000);
}

// Returns at once with an empty list that the timer fills later; read it after the menu has
// closed. The lambda's copies of the shared pointers keep list and clock alive.
std::shared_ptr<QStringList> whenPopup(const QString &choice) {
  auto items = std::make_shared<QStringList>();
  auto *timer = new QTimer(qApp);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, qApp, [=] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    // After 5 seconds without a menu the timer gives up and the list stays empty.
    if (!menu && clock->elapsed() < 5000) return;
    // Stopped before any key is sent, since a key may run a nested event loop in which the timer
    // would fire again.
    timer->stop();
    timer->deleteLater();
    if (!menu) return;
    for (const QAction *action : menu->actions()) {
      items->append(action->isSeparator()
                        ? QStringLiteral("-")
                        : (action->isEnabled() ? QString() : QStringLiteral("!")) + action->text());
    }
    if (choice.isEmpty()) {
      QTest::keyClick(menu, Qt::Key_Escape);
      return;
    }
    for (int k = 0; k < 2 * menu->actions().size(); ++k) {
      // The text is compared as stored, so choice must include any & mnemonic marker.
      if (menu->activeAction() && menu->activeAction()->text() == choice) break;
      QTest::keyClick(menu, Qt::Key_Down);
    }
    QTest::keyClick(menu, Qt::Key_Return);
  });
  timer->start(10);
  return items;
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the clock, so one that already holds succeeds without
  // processing events.
  while (!condition()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qSleep(1);
  }
  return true;
}

void applyTestLook(QApplication &app) {
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // Must follow setStyle, as the palette is taken from the style now in force.
  app.setPalette(app.style()->standardPalette());
  QFont font(QStringLiteral("DejaVu Sans"), 9);
  font.setHintingPreference(QFont::PreferFullHinting);
  app.setFont(font);
  app.setCursorFlashTime(0);
  app.setEffectEnabled(Qt::UI_AnimateMenu, false);
  app.setEffectEnabled(Qt::UI_AnimateCombo, false);
  app.setEffectEnabled(Qt::UI_AnimateTooltip, false);
}

AppClock fixedClock(const QDateTime &time) {
  return AppClock([time] { return time; });
}
