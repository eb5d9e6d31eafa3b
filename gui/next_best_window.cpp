#include "gui/next_best_window.h"

CNextBestDlg::CNextBestDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("nextBestWindow"));
  setModal(false);
}
