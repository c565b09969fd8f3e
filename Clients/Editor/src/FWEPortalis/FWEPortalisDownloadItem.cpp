#include "FWEPortalis/FWEPortalisDownloadItem.h"

#include "FWEPortalis/FWEPortalisFileDownloadDialog.h"
#include "KxQCore/KxQGlobal.h"

#include <QFileInfo>

namespace
{
const char *UNIT = "FWEPortalis/FWEPortalisDownloadItem";
}

FWEPortalisDownloadItem::FWEPortalisDownloadItem(QWebEngineDownloadItem *download,
                                                 const QString &serverName,
                                                 const QString &downloadDir, QObject *parent)
    : QObject(parent), myDownloadItem(download), myServerName(serverName)
{
  if (!KXQ_ASSERT_TEXT(myDownloadItem, "myDownloadItem", UNIT))
    return;
  const QString fileName = QFileInfo(download->downloadFileName()).fileName();
  myTargetPath = KxQ::joinPath(downloadDir, fileName);
  myDialog = new FWEPortalisFileDownloadDialog(serverName, qobject_cast<QWidget *>(parent));
  connect(myDialog.data(), &QObject::destroyed, this,
          &FWEPortalisDownloadItem::handleDialogDestroyed);
  myDialog->setDownloadFileName(myTargetPath);
  myDialog->show();
  connect(download, &QWebEngineDownloadItem::downloadProgress, this,
          &FWEPortalisDownloadItem::handleDownloadStateChanged);
  connect(download, &QWebEngineDownloadItem::stateChanged, this,
          &FWEPortalisDownloadItem::handleDownloadStateChanged);
  download->setDownloadDirectory(QFileInfo(myTargetPath).absolutePath());
  download->setDownloadFileName(fileName);
}

FWEPortalisDownloadItem::~FWEPortalisDownloadItem()
{
  if (myDialog)
  {
    disconnect(myDialog.data(), nullptr, this, nullptr);
    myDialog->deleteLater();
  }
}

void FWEPortalisDownloadItem::accept()
{
  if (myDownloadItem)
    myDownloadItem->accept();
}

void FWEPortalisDownloadItem::handleDialogDestroyed(QObject *object)
{
  if (object == myDialog.data() || myDialog.isNull())
    deleteLater();
}

void FWEPortalisDownloadItem::handleDownloadStateChanged()
{
  if (!myDownloadItem || !myDialog)
    return;
  myDialog->setBytesReceived(myDownloadItem->receivedBytes(), myDownloadItem->totalBytes());
  if (myDownloadItem->state() == QWebEngineDownloadItem::DownloadCompleted)
  {
    myDialog->setComplete(true);
    emit downloadComplete(this);
  }
}
