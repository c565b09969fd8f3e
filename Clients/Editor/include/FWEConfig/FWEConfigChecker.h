#ifndef FWECONFIGCHECKER_H
#define FWECONFIGCHECKER_H

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

class KxQClientConfigData;
class KxQFileTransferMgr;

/// Watches one robot's configuration for the map the robot loads at
/// start-up (parameter "Map" of section "Files"). After a map was written
/// to the robot it offers to point the configuration at it; when an upload
/// replaced the configured map it asks the robot to reload.
class FWEConfigChecker : public QObject
{
  Q_OBJECT

public:
  FWEConfigChecker(int robotId, QObject *parent, const char *name = nullptr);
  ~FWEConfigChecker() override;

  virtual QString configMapName();
  virtual int robotId();
  virtual bool hasMapParam();
  /// Whether a robot-side file name names the configured map.
  virtual bool isConfigMap(const QString &fileName);
  /// Offers to make the written map the configured one; true when the
  /// configuration was changed and its save started.
  virtual bool checkChangeConfig(const QString &fileName, const QString &leadText);
  virtual bool isFilesSectionEditable();
  virtual bool connectInitialized(QObject *receiver, const char *slot);
  bool isSaveInProgress() const { return myIsSaveInProgress; }

signals:
  void configMapNameChanged(QString mapName);
  void initialized(int robotId);

public slots:
  virtual void replaceRobotId(int oldRobotId, int newRobotId);
  virtual void handleAboutToShutdown(int robotId);
  virtual void handleConfigSaveSuccess();
  virtual void handleConfigSaveFailure(QString paramName, QString extraInfo);
  virtual void handleConfigChanged();
  virtual void handleToolkitInitialized();
  void handleTransferComplete(int transferId, int status);
  void handleConnectionChanged(bool isConnected);

protected:
  virtual void refreshConfigMapName();
  /// Asks the robot to reload its configuration for the uploaded map.
  void reloadForUploadedMap(const QString &fileName);
  virtual void setConfigMapNameFromIndex(const QModelIndex &index);
  virtual void connectToToolkit(int robotId);
  virtual QModelIndex findMapParamIndex();

private:
  void updateConfigMapName(const QString &mapName);
  bool checkFilesSectionEditable();
  void updateConfigMapNameFromMapData();
  void detach();
  static QString normalizedFileName(const QString &fileName);

  bool myIsInitialized = false;
  int myRobotId;
  QPointer<KxQFileTransferMgr> myTransferMgrPtr;
  QPointer<KxQClientConfigData> myConfigDataPtr;
  QString myConfigMapName;
  /// An uploaded configured map met while the configuration was downloading.
  QString myPendingReloadFileName;
  bool myIsSaveInProgress = false;
};

#endif // FWECONFIGCHECKER_H
