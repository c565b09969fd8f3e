#include "FWECore/FWEFileHistoryUserPrefs.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWECore/FWEEditMapWindowUserPrefs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QSettings>

namespace
{
FWEFileHistoryUserPrefs *ourFileHistory = nullptr;

void dropInstance()
{
  if (ourFileHistory != nullptr)
    ourFileHistory->deleteLater();
  ourFileHistory = nullptr;
}

QString native(const QString &path)
{
  return QDir::toNativeSeparators(path);
}

} // namespace

FWEFileHistoryUserPrefs *FWEFileHistoryUserPrefs::getIt()
{
  if (ourFileHistory != nullptr)
    return ourFileHistory;
  ourFileHistory = new FWEFileHistoryUserPrefs(false, nullptr);
  ourFileHistory->readState();
  if (QCoreApplication::instance() != nullptr)
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, ourFileHistory,
            &KxQUserPrefs::saveState);
  static bool isRoutineAdded = false;
  if (!isRoutineAdded)
  {
    qAddPostRoutine(dropInstance);
    isRoutineAdded = true;
  }
  return ourFileHistory;
}

void FWEFileHistoryUserPrefs::dropIt()
{
  dropInstance();
}

FWEFileHistoryUserPrefs::FWEFileHistoryUserPrefs(bool isRead, QObject *parent)
    : KxQStringHistoryUserPrefs(QStringLiteral("/FileHistory"), false, parent, nullptr)
{
  if (isRead)
    readState();
}

FWEFileHistoryUserPrefs::~FWEFileHistoryUserPrefs()
{
  if (ourFileHistory == this)
    ourFileHistory = nullptr;
}

bool FWEFileHistoryUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  if (qobject_cast<const FWEFileHistoryUserPrefs *>(other) == nullptr)
    return false;
  return KxQStringHistoryUserPrefs::setPrefs(other);
}

KxQUserPrefs *FWEFileHistoryUserPrefs::clone()
{
  FWEFileHistoryUserPrefs *copy = new FWEFileHistoryUserPrefs(false, nullptr);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEFileHistoryUserPrefs::createDefault()
{
  return new FWEFileHistoryUserPrefs(false, nullptr);
}

bool FWEFileHistoryUserPrefs::containsState(QSettings *settings)
{
  return settings->contains(QStringLiteral("/current"));
}

QString FWEFileHistoryUserPrefs::legacyGroupName()
{
  return QStringLiteral("/FileHistory");
}

KxQUserPrefs *FWEFileHistoryUserPrefs::filePrefs(const QString &filePathName)
{
  return myFilePrefs.value(native(filePathName)).data();
}

void FWEFileHistoryUserPrefs::setCurrent(const QString &filePathName)
{
  qDebug("FWEFileHistoryUserPrefs::setCurrentFile(%s)", filePathName.toUtf8().constData());
  KxQStringHistoryUserPrefs::setCurrent(native(filePathName));
}

void FWEFileHistoryUserPrefs::remove(const QString &filePathName)
{
  if (filePathName.isEmpty())
    return;
  removeHistoryEntry(native(filePathName));
}

void FWEFileHistoryUserPrefs::setFilePrefs(const QString &filePathName, KxQUserPrefs *prefs)
{
  myFilePrefs.insert(native(filePathName), prefs);
}

QStringList FWEFileHistoryUserPrefs::fileList()
{
  QStringList list = getHistory();
  if (!getCurrent().isEmpty())
    list.prepend(getCurrent());
  return list;
}

KxQUserPrefs *FWEFileHistoryUserPrefs::readFilePrefs(QSettings *settings,
                                                     const QString &filePathName)
{
  FWEEditMapWindowUserPrefs *prefs =
      new FWEEditMapWindowUserPrefs(QStringLiteral("/MapView"), false, this);
  settings->beginGroup(prefs->settingsGroup());
  prefs->doReadState(settings);
  settings->endGroup();
  setFilePrefs(filePathName, prefs);
  return prefs;
}

void FWEFileHistoryUserPrefs::doSaveState(QSettings *settings)
{
  KxQStringHistoryUserPrefs::doSaveState(settings);
  const QStringList list = fileList();
  for (int i = 0; i < list.size(); ++i)
  {
    settings->beginGroup(QStringLiteral("/File_%1").arg(i));
    settings->remove(QStringLiteral("/name"));
    KxQUserPrefs *prefs = filePrefs(list.at(i));
    if (prefs != nullptr)
    {
      settings->beginGroup(prefs->settingsGroup());
      prefs->doSaveState(settings);
      settings->endGroup();
    }
    settings->endGroup();
  }
  for (int i = list.size(); i <= getMaxHistoryCount(); ++i)
    settings->remove(QStringLiteral("/File_%1").arg(i));
}

void FWEFileHistoryUserPrefs::doReadState(QSettings *settings)
{
  KxQStringHistoryUserPrefs::doReadState(settings);
  const QStringList list = fileList();
  for (int i = 0; i < list.size(); ++i)
  {
    settings->beginGroup(QStringLiteral("/File_%1").arg(i));
    const QString entry = native(list.at(i));
    if (!entry.isEmpty())
      readFilePrefs(settings, entry);
    settings->endGroup();
  }
}

void FWEFileHistoryUserPrefs::doReadLegacyState(QSettings *settings)
{
  const int count = settings->value(QStringLiteral("/count"), 0).toInt();
  setMaxHistoryCount(settings->value(QStringLiteral("/maxCount"), getMaxHistoryCount()).toInt());
  for (int i = 0; i < count; ++i)
  {
    settings->beginGroup(QStringLiteral("/File_%1").arg(i));
    QString name = settings->value(QStringLiteral("/name")).toString();
    if (!name.isEmpty())
    {
      name = native(name);
      if (i == count - 1)
        setCurrentQuietly(name);
      else
        prependHistoryEntry(name);
      readFilePrefs(settings, name);
    }
    settings->endGroup();
  }
}

namespace FWEPrefs
{
namespace
{
FWEMainWindowUserPrefs *mainWindowPrefs()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow == nullptr || !mainWindow->hasUserPrefs())
    return nullptr;
  return mainWindow->userPrefs();
}
} // namespace

bool isAddDataItems()
{
  FWEMainWindowUserPrefs *prefs = mainWindowPrefs();
  return prefs != nullptr && prefs->isAddDataItems();
}

bool isEasyEditDataItems()
{
  FWEMainWindowUserPrefs *prefs = mainWindowPrefs();
  return prefs != nullptr && prefs->isEasyEditDataItems();
}

bool isMoveDataItems()
{
  FWEMainWindowUserPrefs *prefs = mainWindowPrefs();
  return prefs != nullptr && prefs->isMoveDataItems();
}
} // namespace FWEPrefs
