#ifndef FWECONFIGMANAGER_H
#define FWECONFIGMANAGER_H

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>

class FWEConfigPopulator;
class KxQConfigData;
class KxQLocalConfigData;

/// Keeps the local configurations read from files, one per path, with the
/// objects that listen to each, and the populators that add sections to
/// every configuration it creates.
class FWEConfigManager : public QObject
{
  Q_OBJECT

public:
  /// The manager, made on first use; deleted with the application.
  static FWEConfigManager *getIt();

  ~FWEConfigManager() override;

  /// False for a populator already added.
  virtual bool addPopulator(FWEConfigPopulator *populator);
  virtual bool remPopulator(FWEConfigPopulator *populator);
  QList<FWEConfigPopulator *> populators() const { return myPopulators; }

  /// The local configuration of a file: the one already made for that path,
  /// else a new one filled by the populators and loading in the background.
  /// The receiver's slots (SLOT() texts) follow the start and end of the
  /// load. Null for an empty path or a file that cannot be read.
  virtual KxQConfigData *loadLocalFromFile(const QString &filePathName, QObject *receiver,
                                           const char *aboutToLoadSlot,
                                           const char *loadCompleteSlot);
  /// The configuration of a file, one per name: made on the first request
  /// (filled by the populators, loading in the background), with the
  /// listener added and, until it is loaded, told of the load's start and
  /// end through its slots (SLOT() texts). Null for an empty name.
  virtual KxQLocalConfigData *getConfigData(const QString &fileName, QObject *listener,
                                            const char *aboutToLoadSlot,
                                            const char *loadCompleteSlot);
  /// False when already listed or for a null argument.
  virtual bool addListener(KxQConfigData *configData, QObject *listener);
  /// A local configuration left without listeners is destroyed; a robot's
  /// never is. False when the listener was not listed.
  virtual bool remListener(KxQConfigData *configData, QObject *listener);
  virtual void lock();
  virtual void unlock();
  int listenerCount(KxQConfigData *configData) const;

public slots:
  void handleFileNameChanged(const QString &newName, const QString &oldName);

protected:
  FWEConfigManager();

private:
  mutable QRecursiveMutex myMutex;
  QList<FWEConfigPopulator *> myPopulators;
  QHash<QString, QPointer<KxQLocalConfigData>> myLocalConfigs;
  QHash<KxQConfigData *, QList<QPointer<QObject>>> myListeners;
};

#endif // FWECONFIGMANAGER_H
