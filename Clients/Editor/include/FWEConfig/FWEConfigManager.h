#ifndef FWECONFIGMANAGER_H
#define FWECONFIGMANAGER_H

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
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
  static FWEConfigManager* getIt();

  ~FWEConfigManager() override;

  /// False for a populator already added.
  virtual bool addPopulator(FWEConfigPopulator* populator);
  virtual bool remPopulator(FWEConfigPopulator* populator);
  QList<FWEConfigPopulator*> populators() const { return myPopulators; }

  /// The local configuration of a file: the one already made for that path,
  /// else a new one filled by the populators and loading in the background.
  /// The receiver's slots (SLOT() texts) follow the start and end of the
  /// load. Null for an empty path or a file that cannot be read.
  virtual KxQConfigData* loadLocalFromFile(const QString& filePathName, QObject* receiver,
                                           const char* aboutToLoadSlot,
                                           const char* loadCompleteSlot);
  virtual void addListener(KxQConfigData* configData, QObject* listener);
  /// A local configuration left without listeners is deleted.
  virtual void remListener(KxQConfigData* configData, QObject* listener);
  int listenerCount(KxQConfigData* configData) const;

protected:
  FWEConfigManager();

private:
  QList<FWEConfigPopulator*> myPopulators;
  QHash<QString, QPointer<KxQLocalConfigData>> myLocalConfigs;
  QHash<KxQConfigData*, QList<QPointer<QObject>>> myListeners;
};

#endif // FWECONFIGMANAGER_H
