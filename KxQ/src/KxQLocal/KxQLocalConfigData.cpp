#include "KxQLocal/KxQLocalConfigData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPostBatch.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQLocal/KxQLocalConfigData";
}

KxQLocalConfigData::KxQLocalConfigData(const QString &fileName)
    : KxQConfigData(0), myFileName(fileName)
{
  setObjectName(QStringLiteral("Local Config Data"));
  myIsActionAvailable[ACTION_SAVE] = true;
}

KxQLocalConfigData::~KxQLocalConfigData()
{
  qDebug("KxQLocalConfigData::dtor() %s", myFileName.toUtf8().constData());
}

QString KxQLocalConfigData::fileName()
{
  std::lock_guard<KxQDataSubject> locker(*this);
  return myFileName;
}

void KxQLocalConfigData::setFileName(const QString &name)
{
  std::lock_guard<KxQDataSubject> locker(*this);
  changeFileName(name);
}

void KxQLocalConfigData::changeFileName(const QString &name)
{
  if (name == myFileName)
    return;
  const QString oldName = myFileName;
  myFileName = name;
  KxQPostBatch::post(this, new KxQEmitSignalEvent(FILE_NAME_CHANGED_CODE, new QVariant(name),
                                                  new QVariant(oldName)));
}

void KxQLocalConfigData::startInit()
{
  QString name;
  {
    std::lock_guard<KxQDataSubject> locker(*this);
    if (myIsInitStarted)
      return;
    myIsInitStarted = true;
    name = myFileName;
  }
  if (name.isEmpty())
  {
    setInitialized(true);
    return;
  }
  if (loadFromFile(name))
    return;
  // A refused start takes the same road as a failed read.
  KxQPostBatch::post(this,
                     new KxQEmitSignalEvent(LOAD_FROM_FILE_COMPLETE_CODE, new QVariant(false),
                                            new QVariant(tr("%1 cannot be loaded.").arg(name))));
}

bool KxQLocalConfigData::save()
{
  emit aboutToSave();
  QString name;
  {
    std::lock_guard<KxQDataSubject> locker(*this);
    // After a failed first load the model is not the file's content:
    // writing it would replace the user's file with an empty configuration.
    if (!myIsActionAvailable[ACTION_SAVE])
      return false;
    myIsSaveRequested = true;
    name = myFileName;
  }
  if (name.isEmpty() || !saveToFile(name))
  {
    std::lock_guard<KxQDataSubject> locker(*this);
    myIsSaveRequested = false;
    return false;
  }
  std::lock_guard<KxQDataSubject> locker(*this);
  ++mySavesInProgress;
  return true;
}

bool KxQLocalConfigData::loadFromFile(const QString &fileName, const QStringList *sections,
                                      int firstPriority, int lastPriority)
{
  const bool result = KxQConfigData::loadFromFile(fileName, sections, firstPriority, lastPriority);
  if (result && !isInitialized())
    setFileName(fileName);
  return result;
}

bool KxQLocalConfigData::loadFromFile(const QString &fileName)
{
  const bool result = KxQConfigData::loadFromFile(fileName);
  if (result && !isInitialized())
    setFileName(fileName);
  return result;
}

bool KxQLocalConfigData::resetToCurrent()
{
  return true;
}

bool KxQLocalConfigData::isSectionEditable(const QString &)
{
  return true;
}

QHash<QString, bool> KxQLocalConfigData::areSectionsEditable(const QStringList &sectionNames)
{
  QHash<QString, bool> result;
  for (const QString &name : sectionNames)
    result.insert(name, isSectionEditable(name));
  return result;
}

bool KxQLocalConfigData::hasEditableSection()
{
  return true;
}

void KxQLocalConfigData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "event != NULL", UNIT))
    return;
  KxQEmitSignalEvent *signalEvent = event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE)
                                        ? dynamic_cast<KxQEmitSignalEvent *>(event)
                                        : nullptr;
  if (signalEvent == nullptr)
  {
    KxQConfigData::customEvent(event);
    return;
  }
  const bool isSuccess = signalEvent->myArg1 != nullptr && signalEvent->myArg1->toBool();
  const QString extraInfo =
      signalEvent->myArg2 != nullptr ? signalEvent->myArg2->toString() : QString();
  switch (signalEvent->mySignalCode)
  {
  case SAVE_TO_FILE_COMPLETE_CODE:
  {
    std::lock_guard<KxQDataSubject> locker(*this);
    if (mySavesInProgress > 0)
      --mySavesInProgress;
    emit saveToFileComplete(isSuccess, extraInfo);
    if (myIsSaveRequested)
    {
      myIsSaveRequested = false;
      if (isSuccess)
        emit saveSuccess();
      else
        emit saveFailure(QString(), extraInfo);
    }
    return;
  }
  case LOAD_FROM_FILE_COMPLETE_CODE:
  {
    const bool wasInitialized = isInitialized();
    {
      std::lock_guard<KxQDataSubject> locker(*this);
      if (isSuccess)
        myIsActionAvailable[ACTION_SAVE] = true;
      else if (!wasInitialized)
        myIsActionAvailable[ACTION_SAVE] = false;
    }
    if (!isSuccess || !wasInitialized)
      setInitialized(true);
    emit loadFromFileComplete(isSuccess, extraInfo);
    return;
  }
  case CONFIG_CHANGED_CODE:
    emit configChanged();
    return;
  case FILE_NAME_CHANGED_CODE:
    emit fileNameChanged(
        signalEvent->myArg1 != nullptr ? signalEvent->myArg1->toString() : QString(),
        signalEvent->myArg2 != nullptr ? signalEvent->myArg2->toString() : QString());
    return;
  default:
    KxQConfigData::customEvent(event);
    return;
  }
}
