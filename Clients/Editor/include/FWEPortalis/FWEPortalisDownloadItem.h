#ifndef FWEPORTALISDOWNLOADITEM_H
#define FWEPORTALISDOWNLOADITEM_H

#include "FWEPortalis/FWEPortalisFileDownloadDialog.h"

#include <QObject>
#include <QPointer>
#include <QWebEngineDownloadItem>

/// One download of the web configuration window: saved into the download
/// folder, its progress shown in a dialog of its own.
class FWEPortalisDownloadItem : public QObject
{
  Q_OBJECT

public:
  FWEPortalisDownloadItem(QWebEngineDownloadItem *download, const QString &serverName,
                          const QString &downloadDir, QObject *parent);
  ~FWEPortalisDownloadItem() override;

  /// Accepts the download while it still exists.
  void accept();
  QWebEngineDownloadItem *download() const { return myDownloadItem; }
  FWEPortalisFileDownloadDialog *dialog() const { return myDialog; }
  QString targetPath() const { return myTargetPath; }

signals:
  void downloadComplete(FWEPortalisDownloadItem *item);

public slots:
  void handleDialogDestroyed(QObject *object);
  void handleDownloadStateChanged();

private:
  QPointer<QWebEngineDownloadItem> myDownloadItem;
  QPointer<FWEPortalisFileDownloadDialog> myDialog;
  QString myTargetPath;
  QString myServerName;
};

#endif // FWEPORTALISDOWNLOADITEM_H
