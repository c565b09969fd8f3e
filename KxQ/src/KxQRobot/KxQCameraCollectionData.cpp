#include "KxQRobot/KxQCameraCollectionData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQCameraCollectionProducer.h"
#include "KxQRobot/KxQCameraData.h"
#include "KxQRobot/KxQCameraProducer.h"
#include "KxQRobot/KxQVideoData.h"
#include "KxQRobot/KxQVideoProducer.h"

#include <QThread>
#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQRobot/KxQCameraCollectionData";
typedef std::lock_guard<KxQDataSubject> Guard;

std::string cameraKey(const QString &text)
{
  return text.toStdString();
}

QString cameraText(const std::string &key)
{
  return QString::fromStdString(key);
}

bool isEmptyText(const QString &value)
{
  return KxQ::isStringEmpty(value);
}
} // namespace

KxQCameraCollectionData::KxQCameraCollectionData(int robotId, KxQDataProducer *producer)
    : KxQDataSubject(nullptr, "Camera Collection"), myRobotId(robotId), myIsNotifyEnabled(true),
      myIsCamerasChangedPending(false), myPendingCameraInits(0)
{
  setProducer(producer);
}

KxQCameraCollectionData::~KxQCameraCollectionData()
{
  clear();
}

int KxQCameraCollectionData::robotId() const
{
  return myRobotId;
}

KxQCameraCollectionData::Entry *KxQCameraCollectionData::find(const QString &cameraName)
{
  auto it = myCameras.find(cameraKey(cameraName));
  return it != myCameras.end() ? it->second.get() : nullptr;
}

QString KxQCameraCollectionData::getDataKindName(const QString &cameraName, const QString &command,
                                                 bool isSlow)
{
  if (command == QLatin1String("getCameraData") || command == QLatin1String("getCameraDataInt"))
    return QStringLiteral("%1_CameraData").arg(cameraName);
  if (command == QLatin1String("getPictureOptim") || command == QLatin1String("getPicture") ||
      command == QLatin1String("getVideo"))
    return (isSlow ? QStringLiteral("%1_SlowVideoData") : QStringLiteral("%1_VideoData"))
        .arg(cameraName);
  return QString();
}

bool KxQCameraCollectionData::isEmpty()
{
  Guard guard(*this);
  return myCameras.empty();
}

QStringList KxQCameraCollectionData::getCameraNames()
{
  Guard guard(*this);
  QStringList names;
  for (const auto &camera : myCameras)
    names.append(cameraText(camera.first));
  return names;
}

QString KxQCameraCollectionData::getCameraType(const QString &cameraName)
{
  Guard guard(*this);
  Entry *entry = find(cameraName);
  return entry != nullptr ? entry->type : QString();
}

QString KxQCameraCollectionData::getCameraDisplayName(const QString &cameraName)
{
  Guard guard(*this);
  Entry *entry = find(cameraName);
  return entry != nullptr ? entry->displayName : QString();
}

QString KxQCameraCollectionData::getCameraDisplayType(const QString &cameraName)
{
  Guard guard(*this);
  Entry *entry = find(cameraName);
  return entry != nullptr ? entry->displayType : QString();
}

QStringList KxQCameraCollectionData::getCommandNames(const QString &cameraName)
{
  Guard guard(*this);
  QStringList names;
  if (Entry *entry = find(cameraName))
  {
    for (const auto &command : entry->commands)
      names.append(cameraText(command.first));
  }
  return names;
}

QString KxQCameraCollectionData::getPacketName(const QString &cameraName, const QString &command)
{
  Guard guard(*this);
  Entry *entry = find(cameraName);
  if (entry == nullptr)
    return QString();
  auto it = entry->commands.find(cameraKey(command));
  return it != entry->commands.end() ? it->second.packetName : QString();
}

int KxQCameraCollectionData::getCommandInterval(const QString &cameraName, const QString &command)
{
  Guard guard(*this);
  Entry *entry = find(cameraName);
  if (entry == nullptr)
    return -1;
  auto it = entry->commands.find(cameraKey(command));
  return it != entry->commands.end() ? it->second.interval : -1;
}

QStringList KxQCameraCollectionData::getParamNames(const QString &cameraName)
{
  Guard guard(*this);
  QStringList names;
  if (Entry *entry = find(cameraName))
  {
    for (const auto &param : entry->params)
      names.append(cameraText(param.first));
  }
  return names;
}

bool KxQCameraCollectionData::getParam(const QString &cameraName, const QString &paramName,
                                       KxConfigArg *out)
{
  Guard guard(*this);
  Entry *entry = find(cameraName);
  if (entry == nullptr || out == nullptr)
    return false;
  auto it = entry->params.find(cameraKey(paramName));
  if (it == entry->params.end())
    return false;
  *out = it->second;
  return true;
}

bool KxQCameraCollectionData::setParam(const QString &cameraName, const KxConfigArg &arg)
{
  return setParamValue(cameraName.toUtf8().constData(), arg, SIGNAL_PARAM_CHANGED);
}

bool KxQCameraCollectionData::updateParam(const QString &cameraName, const KxConfigArg &arg)
{
  return setParamValue(cameraName.toUtf8().constData(), arg, SIGNAL_PARAM_UPDATED);
}

void KxQCameraCollectionData::notifyParamSaved(const QString &cameraName, const QString &paramName)
{
  postParamSignal(cameraName, paramName, SIGNAL_PARAM_SAVED);
}

bool KxQCameraCollectionData::setParamValue(const char *cameraName, const KxConfigArg &arg,
                                            int code)
{
  const QString camera = QString::fromUtf8(cameraName != nullptr ? cameraName : "");
  const QString paramName = QString::fromUtf8(arg.getName());
  {
    Guard guard(*this);
    if (!KXQ_ASSERT_TEXT(!isEmptyText(camera) && !isEmptyText(paramName),
                         "!KxQ::isStringEmpty(cameraName) && !KxQ::isStringEmpty(paramName)", UNIT))
      return false;
    Entry *entry = find(camera);
    if (entry == nullptr)
      return false;
    auto it = entry->params.find(cameraKey(paramName));
    if (it == entry->params.end())
      return false;
    if (it->second.isValueEqual(arg))
      return true;
    it->second = arg;
  }
  postParamSignal(camera, paramName, code);
  return true;
}

bool KxQCameraCollectionData::hasCommand(const QString &cameraName, const QString &command)
{
  Guard guard(*this);
  Entry *entry = find(cameraName);
  return entry != nullptr && entry->commands.count(cameraKey(command)) != 0;
}

bool KxQCameraCollectionData::hasCamera(const QString &cameraName)
{
  Guard guard(*this);
  return find(cameraName) != nullptr;
}

KxQCameraProducer *KxQCameraCollectionData::getCameraProducer(const QString &cameraName)
{
  Guard guard(*this);
  Entry *entry = find(cameraName);
  if (entry == nullptr)
    return nullptr;
  KxQCameraCollectionProducer *maker = qobject_cast<KxQCameraCollectionProducer *>(producer());
  if (entry->cameraProducer == nullptr && maker != nullptr)
  {
    entry->cameraProducer = maker->createCameraProducer(cameraName);
    // Made on the network thread (a parameter reply): it lives where the
    // collection lives, so that its deferred deletion runs.
    if (entry->cameraProducer != nullptr && entry->cameraProducer->thread() != thread())
      entry->cameraProducer->moveToThread(thread());
  }
  return entry->cameraProducer;
}

KxQVideoProducer *KxQCameraCollectionData::getVideoProducer(const QString &cameraName)
{
  Guard guard(*this);
  Entry *entry = find(cameraName);
  if (entry == nullptr)
    return nullptr;
  KxQCameraCollectionProducer *maker = qobject_cast<KxQCameraCollectionProducer *>(producer());
  if (entry->videoProducer == nullptr && maker != nullptr)
  {
    entry->videoProducer = maker->createVideoProducer(cameraName);
    if (entry->videoProducer != nullptr && entry->videoProducer->thread() != thread())
      entry->videoProducer->moveToThread(thread());
  }
  return entry->videoProducer;
}

KxQDataProducer *KxQCameraCollectionData::madeProducer(const QString &cameraName, bool isVideo)
{
  Guard guard(*this);
  Entry *entry = find(cameraName);
  if (entry == nullptr)
    return nullptr;
  return isVideo ? static_cast<KxQDataProducer *>(entry->videoProducer)
                 : static_cast<KxQDataProducer *>(entry->cameraProducer);
}

KxQCameraData *KxQCameraCollectionData::getCameraData(const QString &cameraName)
{
  KxQCameraProducer *started = nullptr;
  KxQCameraData *data = nullptr;
  {
    Guard guard(*this);
    Entry *entry = find(cameraName);
    if (entry == nullptr)
      return nullptr;
    if (entry->cameraData == nullptr)
    {
      KxQCameraProducer *cameraProducer = getCameraProducer(cameraName);
      if (cameraProducer != nullptr)
      {
        entry->cameraData = new KxQCameraData(myRobotId, cameraName, cameraProducer);
        entry->cameraData->setObjectName(QStringLiteral("Camera Data"));
        entry->cameraData->setTag(QStringLiteral("camera"));
        if (entry->cameraData->thread() != thread())
          entry->cameraData->moveToThread(thread());
        started = cameraProducer;
      }
    }
    data = entry->cameraData;
  }
  if (started == nullptr)
    return data;
  // Started without the subject lock: starting calls into the connection.
  started->startProduction(data);
  bool isDropped = false;
  {
    Guard guard(*this);
    Entry *entry = find(cameraName);
    isDropped = entry == nullptr || entry->cameraProducer != started;
  }
  // The camera went while its producer started: nothing else stops it now.
  if (isDropped)
    started->stopProduction();
  return data;
}

KxQVideoData *KxQCameraCollectionData::getVideoData(const QString &cameraName)
{
  KxQVideoProducer *started = nullptr;
  KxQVideoData *data = nullptr;
  {
    Guard guard(*this);
    Entry *entry = find(cameraName);
    if (entry == nullptr)
      return nullptr;
    if (entry->videoData == nullptr)
    {
      KxQVideoProducer *videoProducer = getVideoProducer(cameraName);
      if (videoProducer != nullptr)
      {
        entry->videoData = new KxQVideoData(myRobotId, cameraName, videoProducer);
        if (entry->videoData->thread() != thread())
          entry->videoData->moveToThread(thread());
        started = videoProducer;
      }
    }
    data = entry->videoData;
  }
  if (started == nullptr)
    return data;
  // Pictures are asked for only once a viewer resumes the video data.
  started->startProduction(data);
  started->pauseProduction();
  bool isDropped = false;
  {
    Guard guard(*this);
    Entry *entry = find(cameraName);
    isDropped = entry == nullptr || entry->videoProducer != started;
  }
  if (isDropped)
    started->stopProduction();
  return data;
}

void KxQCameraCollectionData::suspendNotify()
{
  Guard guard(*this);
  myIsNotifyEnabled = false;
}

void KxQCameraCollectionData::resumeNotify()
{
  bool isPending = false;
  {
    Guard guard(*this);
    myIsNotifyEnabled = true;
    isPending = myIsCamerasChangedPending;
  }
  if (isPending)
    postCamerasChanged();
  postSubjectChanged();
}

bool KxQCameraCollectionData::addCamera(const QString &cameraName, const QString &type,
                                        const QString &displayName, const QString &displayType)
{
  if (!KXQ_ASSERT_TEXT(!isEmptyText(cameraName), "!KxQ::isStringEmpty(cameraName)", UNIT))
    return false;
  {
    Guard guard(*this);
    if (find(cameraName) != nullptr)
    {
      qDebug("KxQCameraCollectionData::addCamera() camera %s already exists",
             cameraName.toUtf8().constData());
      return false;
    }
    std::unique_ptr<Entry> entry(new Entry);
    entry->name = cameraKey(cameraName);
    entry->type = type;
    entry->displayName = displayName.isEmpty() ? cameraName : displayName;
    entry->displayType = displayType.isEmpty() ? type : displayType;
    myCameras[entry->name] = std::move(entry);
  }
  postCamerasChanged();
  return true;
}

bool KxQCameraCollectionData::removeCamera(const QString &cameraName)
{
  if (!KXQ_ASSERT_TEXT(!isEmptyText(cameraName), "!KxQ::isStringEmpty(cameraName)", UNIT))
    return false;
  std::vector<std::unique_ptr<Entry>> removed;
  {
    Guard guard(*this);
    auto it = myCameras.find(cameraKey(cameraName));
    if (it == myCameras.end())
      return false;
    removed.push_back(std::move(it->second));
    myCameras.erase(it);
  }
  retire(removed);
  postCamerasChanged();
  return true;
}

bool KxQCameraCollectionData::addCommand(const QString &cameraName, const QString &command,
                                         const QString &packetName, int interval)
{
  if (!KXQ_ASSERT_TEXT(!isEmptyText(cameraName) && !isEmptyText(command),
                       "!KxQ::isStringEmpty(cameraName) && !KxQ::isStringEmpty(command)", UNIT))
    return false;
  {
    Guard guard(*this);
    Entry *entry = find(cameraName);
    if (entry == nullptr || entry->commands.count(cameraKey(command)) != 0)
      return false;
    Command &record = entry->commands[cameraKey(command)];
    record.packetName = packetName;
    record.interval = interval;
  }
  postCamerasChanged();
  return true;
}

bool KxQCameraCollectionData::removeCommand(const QString &cameraName, const QString &command)
{
  if (!KXQ_ASSERT_TEXT(!isEmptyText(cameraName) && !isEmptyText(command),
                       "!KxQ::isStringEmpty(cameraName) && !KxQ::isStringEmpty(command)", UNIT))
    return false;
  {
    Guard guard(*this);
    Entry *entry = find(cameraName);
    if (entry == nullptr || entry->commands.erase(cameraKey(command)) == 0)
      return false;
  }
  postCamerasChanged();
  return true;
}

bool KxQCameraCollectionData::addParam(const QString &cameraName, const KxConfigArg &arg)
{
  if (!KXQ_ASSERT_TEXT(!isEmptyText(cameraName), "!KxQ::isStringEmpty(cameraName)", UNIT))
    return false;
  Guard guard(*this);
  Entry *entry = find(cameraName);
  const std::string name = arg.getName();
  if (entry == nullptr || name.empty() || entry->params.count(name) != 0)
    return false;
  entry->params.emplace(name, arg);
  return true;
}

bool KxQCameraCollectionData::removeParam(const QString &cameraName, const QString &paramName)
{
  Guard guard(*this);
  Entry *entry = find(cameraName);
  return entry != nullptr && entry->params.erase(cameraKey(paramName)) != 0;
}

void KxQCameraCollectionData::clear()
{
  std::vector<std::unique_ptr<Entry>> removed;
  {
    Guard guard(*this);
    for (auto &camera : myCameras)
      removed.push_back(std::move(camera.second));
    myCameras.clear();
    myPendingCameraInits = 0;
  }
  for (const std::unique_ptr<Entry> &entry : removed)
  {
    if (entry->cameraData != nullptr)
      disconnect(entry->cameraData, nullptr, this, nullptr);
  }
  retire(removed);
}

void KxQCameraCollectionData::retire(std::vector<std::unique_ptr<Entry>> &entries)
{
  // Stopped first: a producer deleted with its handler or cycle callback
  // still registered would be called by the connection after deletion.
  for (const std::unique_ptr<Entry> &entry : entries)
  {
    if (entry->cameraProducer != nullptr)
      entry->cameraProducer->stopProduction();
    if (entry->videoProducer != nullptr)
      entry->videoProducer->stopProduction();
  }
  for (const std::unique_ptr<Entry> &entry : entries)
  {
    QObject *objects[] = {entry->cameraProducer, entry->cameraData, entry->videoProducer,
                          entry->videoData};
    for (QObject *object : objects)
    {
      if (object != nullptr)
        object->deleteLater();
    }
  }
  entries.clear();
}

void KxQCameraCollectionData::clearProducer()
{
  KxQDataSubject::clearProducer();
  std::vector<KxQDataProducer *> producers;
  {
    Guard guard(*this);
    for (const auto &camera : myCameras)
    {
      producers.push_back(camera.second->cameraProducer);
      producers.push_back(camera.second->videoProducer);
    }
  }
  for (KxQDataProducer *cameraProducer : producers)
  {
    if (cameraProducer != nullptr)
      cameraProducer->stopProduction();
  }
}

void KxQCameraCollectionData::postSubjectChanged()
{
  bool isEnabled = false;
  {
    Guard guard(*this);
    isEnabled = myIsNotifyEnabled;
  }
  if (isEnabled)
    KxQDataSubject::postSubjectChanged();
}

void KxQCameraCollectionData::postCamerasChanged()
{
  bool isEnabled = false;
  {
    Guard guard(*this);
    myIsCamerasChangedPending = true;
    isEnabled = myIsNotifyEnabled;
  }
  if (!isEnabled)
    return;
  postEvent(new KxQEmitSignalEvent(SIGNAL_CAMERAS_CHANGED));
  postSubjectChanged();
}

void KxQCameraCollectionData::postParamSignal(const QString &cameraName, const QString &paramName,
                                              int code)
{
  postEvent(new KxQEmitSignalEvent(code, new QVariant(cameraName), new QVariant(paramName)));
  postSubjectChanged();
}

void KxQCameraCollectionData::setInitialized(bool value)
{
  if (!value || isInitialized())
    KxQDataSubject::setInitialized(value);
  postEvent(new KxQEmitSignalEvent(SIGNAL_CHECK_INITIALIZED));
}

void KxQCameraCollectionData::checkCamerasInitialized()
{
  QStringList names;
  {
    Guard guard(*this);
    if (myPendingCameraInits >= 1)
      return;
    for (const auto &camera : myCameras)
      names.append(cameraText(camera.first));
  }
  // The camera data are made and started outside the lock: starting calls
  // into the connection.
  QList<KxQCameraData *> made;
  for (const QString &name : names)
    made.append(getCameraData(name));
  bool isDone = false;
  {
    Guard guard(*this);
    for (KxQCameraData *cameraData : made)
    {
      if (cameraData == nullptr || cameraData->isInitialized())
        continue;
      connect(cameraData, SIGNAL(initialized()), this, SLOT(handleCameraDataInitialized()),
              Qt::UniqueConnection);
      ++myPendingCameraInits;
    }
    isDone = myPendingCameraInits < 1;
  }
  if (isDone)
    KxQDataSubject::setInitialized(true);
}

void KxQCameraCollectionData::handleCameraDataInitialized()
{
  bool isDone = false;
  {
    Guard guard(*this);
    --myPendingCameraInits;
    isDone = myPendingCameraInits < 1;
  }
  if (!isDone)
    return;
  qDebug("%sKxQCameraCollectionData::handleCameraDataInitialized() all cameras init",
         KxQ::robotName(myRobotId));
  KxQDataSubject::setInitialized(true);
}

void KxQCameraCollectionData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "event != NULL", UNIT))
    return;
  if (event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQDataSubject::customEvent(event);
    return;
  }
  KxQEmitSignalEvent *signalEvent = static_cast<KxQEmitSignalEvent *>(event);
  const QString camera =
      signalEvent->myArg1 != nullptr ? signalEvent->myArg1->toString() : QString();
  const QString param =
      signalEvent->myArg2 != nullptr ? signalEvent->myArg2->toString() : QString();
  switch (signalEvent->mySignalCode)
  {
  case SIGNAL_CAMERAS_CHANGED:
  {
    {
      Guard guard(*this);
      myIsCamerasChangedPending = false;
    }
    emit camerasChanged();
    break;
  }
  case SIGNAL_PARAM_CHANGED:
  case SIGNAL_PARAM_SAVED:
  case SIGNAL_PARAM_UPDATED:
    if (camera.isEmpty() || param.isEmpty())
      break;
    if (signalEvent->mySignalCode == SIGNAL_PARAM_CHANGED)
      emit paramChanged(camera, param);
    else if (signalEvent->mySignalCode == SIGNAL_PARAM_SAVED)
      emit paramSaved(camera, param);
    else
      emit paramUpdated(camera, param);
    break;
  case SIGNAL_CHECK_INITIALIZED:
    checkCamerasInitialized();
    break;
  default:
    KxQDataSubject::customEvent(event);
    break;
  }
}
