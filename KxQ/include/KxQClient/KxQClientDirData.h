#ifndef KXQCLIENTDIRDATA_H
#define KXQCLIENTDIRDATA_H

#include "KxQRobot/KxQDirData.h"

#include "base/KxFunctor.h"
#include "net/KxClientFileListerItem.h"

#include <QByteArray>

#include <list>
#include <memory>

class KxClientBase;
class KxClientFileLister;
class KxNetPacket;

/// The directories of one robot, listed over its connection. The robot's
/// default upload/download directory is asked for first and shown first.
/// Initialised once a listing and the default directory (or the knowledge
/// that the robot has none) are in, anew for every connection.
class KxQClientDirData : public KxQDirData
{
  Q_OBJECT

public:
  enum SignalCode
  {
    SIGNAL_CD_COMPLETE = 83543,
    SIGNAL_REFRESH_COMPLETE = 83544
  };

  KxQClientDirData(int robotId, KxClientBase *client, QObject *parent = nullptr,
                   const char *objectName = nullptr);
  ~KxQClientDirData() override;

  int robotId() const override;

  QString path() override;
  QList<KxQFileData *> fileList() override;
  bool exists(const QString &name, Qt::CaseSensitivity cs) override;
  bool isRoot(const QString &dirName = QString()) override;
  QList<KxQFileData *> drives() override;

  /// Binds the data to a connection (none detaches it); a new lister, and
  /// the default directory asked for again.
  virtual void setClientBase(KxClientBase *client);
  /// The connection the data is bound to.
  KxClientBase *clientBase();
  /// The robot's default upload/download directory ("." until it arrives).
  QString defaultDir();

  /// Lister callback (network thread): 0 for a good listing.
  virtual void handleUpdated(int result);
  /// Reply of "getDefaultUploadDownloadDir" (network thread).
  virtual void handleDefaultDirPacket(KxNetPacket *packet);

  void setProducer(QObject *producer) override;
  void destroyLater() override;

public slots:
  void setPath(const QString &path) override;
  void cd(const QString &dirName) override;
  void cdUp() override;
  void refresh() override;

protected:
  void customEvent(QEvent *event) override;
  /// Appends one entry per lister item (lock held).
  virtual void addEntries(const std::list<KxClientFileListerItem> &items, bool isDir);
  /// Deletes every entry at once and marks the list not built.
  virtual void clearEntries();

private:
  /// The lister, for a request made outside the lock.
  KxClientFileLister *lister();

  int myRobotId;
  KxClientBase *myClient;
  std::unique_ptr<KxClientFileLister> myLister;
  KxFunctor1C<KxQClientDirData, int> myListerCB;
  KxFunctor1C<KxQClientDirData, KxNetPacket *> myDefaultDirHandler;
  bool myIsDefaultDirHandlerAdded;
  bool myIsEntriesBuilt;
  QList<KxQFileData *> myEntries;
  QList<KxQFileData *> myDrives;
  QByteArray myDefaultDir;
  bool myIsRefreshPending;
  bool myIsListingReceived;
  bool myIsDefaultDirReceived;
};

#endif // KXQCLIENTDIRDATA_H
