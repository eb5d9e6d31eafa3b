#include "gui/help_service.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <utility>

HelpService::HelpService(QString folder, QObject *parent)
    : QObject(parent), folder_(std::move(folder)) {}

HelpService::~HelpService() {
  delete window_;
}

QString HelpService::pageOf(int topic) const {
  return folder_ + u'/' + QString::number(topic) + QStringLiteral(".html");
}

bool HelpService::showTopic(int topic) {
  const QString page = pageOf(topic);
  if (!QFileInfo(page).isFile()) {
    emit topicMissing(topic);
    return false;
  }
  if (!window_) {
    window_ = new QTextBrowser;
    window_->setObjectName(QStringLiteral("helpWindow"));
    window_->setWindowTitle(QStringLiteral("Tarpo Help"));
    window_->setSearchPaths({folder_});
    window_->resize(560, 420);
  }
  window_->setSource(QUrl::fromLocalFile(page));
  window_->show();
  window_->raise();
  window_->activateWindow();
  return true;
}
