#ifndef KXQDOWNLOADSTATUSDATA_H
#define KXQDOWNLOADSTATUSDATA_H

#include "KxQCore/KxQDataSubject.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

/// Per robot, a time-stamped history of download notices (a map or a
/// configuration updated, a download complete), the downloads still in
/// progress and whether the user has acknowledged the latest notice.
/// Notices may come from any thread; they take effect on the data's thread.
class KxQDownloadStatusData : public KxQDataSubject
{
  Q_OBJECT

public:
  enum AddType
  {
    ADD_TYPE_NOTICE = 0,
    ADD_TYPE_RELATED_NOTICE = 1,
    ADD_TYPE_COMPLETE = 2,
    ADD_TYPE_INFO = 3
  };
  enum
  {
    SIGNAL_DOWNLOAD_INFO = 79592,
    DEFAULT_MAX_HISTORY = 500
  };

  explicit KxQDownloadStatusData(int robotId);
  ~KxQDownloadStatusData() override;

  int robotId() const override;

  virtual QStringList history();
  virtual bool hasNoHistory();
  virtual bool isInProgress();
  virtual bool isKeepHistory();
  virtual bool isAcked();

public slots:
  /// Any thread: the notice takes effect on the data's thread.
  virtual void addDownloadInfo(const QString &info, int addType = ADD_TYPE_INFO);
  virtual void clear();
  virtual void setKeepHistory(bool isKeep, int maxCount = DEFAULT_MAX_HISTORY);
  virtual void setAcked(bool isAcked);

signals:
  void downloadInfoAdded(QString info, int addType);

protected:
  void customEvent(QEvent *event) override;

private:
  void handleDownloadInfo(const QString &info, int addType);

  int myRobotId;
  int myInProgressCount;
  bool myIsNoticeAwaitingAck;
  QList<QByteArray> myHistory;
  bool myIsKeepHistory;
  int myMaxHistoryCount;
  bool myIsAcked;
};

#endif // KXQDOWNLOADSTATUSDATA_H
