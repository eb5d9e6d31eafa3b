#include "gui/tarpo_stat_bar.h"

#include <QLabel>

namespace {

// The indicator texts, which are also their panes' width templates; the message pane's width
// comes from the screen, the progress pane takes what is left.
constexpr const char *kTemplates[CTARPOStatBar::kPaneCount] = {
    "", " ", "CAP", "NUM", "OVR", "MOD", "SOLVE", "XXXXXXXXXXXX", "00:00 AM"};
constexpr int kMessageWidthInInches = 3;
constexpr int kPaneMargin = 8;

}  // namespace

CTARPOStatBar::CTARPOStatBar(QWidget *parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("statusBar"));
  setSizeGripEnabled(false);
  for (int i = 0; i < kPaneCount; ++i) {
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("pane%1").arg(i));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panes_[i] = label;
    if (i == kMessagePane) {
      label->setFixedWidth(kMessageWidthInInches * logicalDpiY());
      addWidget(label);
    } else if (i == kProgressPane) {
      addWidget(label, 1);
    } else {
      const QString widthTemplate = QLatin1String(kTemplates[i]);
      label->setFixedWidth(label->fontMetrics().horizontalAdvance(widthTemplate) + kPaneMargin);
      label->setAlignment(Qt::AlignCenter);
      addPermanentWidget(label);
    }
  }
  panes_[kProgressPane]->setText(QLatin1String(kTemplates[kProgressPane]));
}

bool CTARPOStatBar::SetMessageText(const QString &text) {
  if (locked_) return false;
  panes_[kMessagePane]->setText(text);
  return true;
}

void CTARPOStatBar::writePane0(const QString &text) {
  panes_[kMessagePane]->setText(text);
  panes_[kMessagePane]->repaint();
}

void CTARPOStatBar::SetPane0Locked(const QString &text) {
  locked_ = false;
  writePane0(text);
  locked_ = true;
}

void CTARPOStatBar::SetPane0Unlocked(const QString &text) {
  locked_ = false;
  writePane0(text);
}

void CTARPOStatBar::SetIndicator(Pane pane, bool on, const QString &text) {
  panes_[pane]->setText(on ? text : QString());
}

void CTARPOStatBar::SetPaneText(Pane pane, const QString &text) {
  panes_[pane]->setText(text);
}

QString CTARPOStatBar::paneText(Pane pane) const {
  return panes_[pane]->text();
}
