#ifndef KXQCAMERACOLLECTIONDATA_H
#define KXQCAMERACOLLECTIONDATA_H

#include "KxQCore/KxQDataSubject.h"

#include "config/KxConfigArg.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>
#include <vector>

class KxQCameraData;
class KxQCameraProducer;
class KxQDataProducer;
class KxQVideoData;
class KxQVideoProducer;

/// The directory of one robot's cameras: per camera its names, the request
/// that serves each camera command, its adjustable parameters and, made on
/// first use, its camera and video data with their producers. Filled by the
/// camera collection producer on the network thread, read on the GUI
/// thread; every operation holds the subject lock.
class KxQCameraCollectionData : public KxQDataSubject
{
  Q_OBJECT

public:
  enum SignalCode
  {
    SIGNAL_CAMERAS_CHANGED = 79355,
    SIGNAL_PARAM_CHANGED = 79356,
    SIGNAL_PARAM_SAVED = 79357,
    SIGNAL_PARAM_UPDATED = 79358,
    SIGNAL_CHECK_INITIALIZED = 79359
  };

  KxQCameraCollectionData(int robotId, KxQDataProducer *producer);
  ~KxQCameraCollectionData() override;

  int robotId() const override;

  /// "<camera>_CameraData", "<camera>_VideoData" or "<camera>_SlowVideoData"
  /// for the commands that have data kinds; else empty.
  virtual QString getDataKindName(const QString &cameraName, const QString &command, bool isSlow);
  virtual bool isEmpty();
  virtual QStringList getCameraNames();
  /// Made (and its producer started) on first use; null for a camera not
  /// held or without a camera producer.
  virtual KxQCameraData *getCameraData(const QString &cameraName);
  /// Made on first use with its producer started and paused; null for a
  /// camera not held or without a video producer.
  virtual KxQVideoData *getVideoData(const QString &cameraName);
  virtual QString getCameraType(const QString &cameraName);
  virtual QString getCameraDisplayName(const QString &cameraName);
  virtual QString getCameraDisplayType(const QString &cameraName);
  virtual QStringList getCommandNames(const QString &cameraName);
  virtual QString getPacketName(const QString &cameraName, const QString &command);
  /// -1 when the camera or the command is not held.
  virtual int getCommandInterval(const QString &cameraName, const QString &command);
  virtual QStringList getParamNames(const QString &cameraName);
  virtual bool getParam(const QString &cameraName, const QString &paramName, KxConfigArg *out);
  /// A value the user chose; the producer sends it to the robot.
  virtual bool setParam(const QString &cameraName, const KxConfigArg &arg);
  virtual bool hasCommand(const QString &cameraName, const QString &command);
  virtual bool hasCamera(const QString &cameraName);
  virtual KxQCameraProducer *getCameraProducer(const QString &cameraName);
  virtual KxQVideoProducer *getVideoProducer(const QString &cameraName);
  virtual void suspendNotify();
  virtual void resumeNotify();
  virtual bool addCamera(const QString &cameraName, const QString &type, const QString &displayName,
                         const QString &displayType);
  virtual bool removeCamera(const QString &cameraName);
  virtual bool addCommand(const QString &cameraName, const QString &command,
                          const QString &packetName, int interval);
  virtual bool removeCommand(const QString &cameraName, const QString &command);
  virtual bool addParam(const QString &cameraName, const KxConfigArg &arg);
  virtual bool removeParam(const QString &cameraName, const QString &paramName);
  /// A value the robot reported.
  virtual bool updateParam(const QString &cameraName, const KxConfigArg &arg);
  virtual void notifyParamSaved(const QString &cameraName, const QString &paramName);

  void setInitialized(bool value) override;
  /// Also stops every camera's producers.
  void clearProducer() override;
  void postSubjectChanged() override;

  /// The camera's camera or video producer when it was made already, else
  /// null; never makes one (a camera may still be being filled in).
  KxQDataProducer *madeProducer(const QString &cameraName, bool isVideo);

  /// Drops every camera; their producers are stopped and, with their data,
  /// deleted later. Posts nothing.
  void clear();

signals:
  void camerasChanged();
  void paramChanged(QString cameraName, QString paramName);
  void paramSaved(QString cameraName, QString paramName);
  void paramUpdated(QString cameraName, QString paramName);

protected slots:
  void handleCameraDataInitialized();

protected:
  void customEvent(QEvent *event) override;
  virtual void postCamerasChanged();
  virtual void postParamSignal(const QString &cameraName, const QString &paramName, int code);
  virtual bool setParamValue(const char *cameraName, const KxConfigArg &arg, int code);

private:
  struct Command
  {
    QString packetName;
    int interval = -1;
  };
  struct Entry
  {
    std::string name;
    QString type;
    QString displayName;
    QString displayType;
    std::map<std::string, Command> commands;
    std::map<std::string, KxConfigArg> params;
    KxQCameraData *cameraData = nullptr;
    KxQCameraProducer *cameraProducer = nullptr;
    KxQVideoData *videoData = nullptr;
    KxQVideoProducer *videoProducer = nullptr;
  };
  typedef std::map<std::string, std::unique_ptr<Entry>> Cameras;

  Entry *find(const QString &cameraName);
  /// Stops the entries' producers, then hands producers and data to
  /// deferred deletion.
  static void retire(std::vector<std::unique_ptr<Entry>> &entries);
  void checkCamerasInitialized();

  int myRobotId;
  bool myIsNotifyEnabled;
  bool myIsCamerasChangedPending;
  int myPendingCameraInits;
  Cameras myCameras;
};

#endif // KXQCAMERACOLLECTIONDATA_H
