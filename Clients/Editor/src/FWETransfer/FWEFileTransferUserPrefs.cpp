#include "FWETransfer/FWEFileTransferUserPrefs.h"

#include "FWECore/FWEditorMain.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

FWEFileTransferUserPrefs::FWEFileTransferUserPrefs(bool isRead, QObject *parent, const char *name)
    : KxQDialogUserPrefs(QStringLiteral("/FileTransfers"), 600, 400, false, parent, name),
      myLocalPathName(QStringLiteral("")), myIsAutoCloseProgressDialog(false),
      myIsShowConfirmDisconnect(true)
{
  determineDefaultTempDir();
  determineDefaultDownloadDir();
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
              &KxQUserPrefs::saveState);
  }
}

FWEFileTransferUserPrefs::~FWEFileTransferUserPrefs() = default;

bool FWEFileTransferUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const FWEFileTransferUserPrefs *prefs = qobject_cast<const FWEFileTransferUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  copyGeometry(prefs);
  myLocalPathName = prefs->myLocalPathName;
  myTempPathName = prefs->myTempPathName;
  myDownloadPathName = prefs->myDownloadPathName;
  myIsAutoCloseProgressDialog = prefs->myIsAutoCloseProgressDialog;
  myIsShowConfirmDisconnect = prefs->myIsShowConfirmDisconnect;
  emit prefsChanged();
  return true;
}

KxQUserPrefs *FWEFileTransferUserPrefs::clone()
{
  FWEFileTransferUserPrefs *copy = new FWEFileTransferUserPrefs(false, nullptr, nullptr);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEFileTransferUserPrefs::createDefault()
{
  return new FWEFileTransferUserPrefs(false, nullptr, nullptr);
}

QString FWEFileTransferUserPrefs::settingsGroup()
{
  return QStringLiteral("/FileTransfers");
}

QString FWEFileTransferUserPrefs::localPathName()
{
  return myLocalPathName;
}

QString FWEFileTransferUserPrefs::tempPathName()
{
  return myTempPathName;
}

QString FWEFileTransferUserPrefs::downloadPathName()
{
  return myDownloadPathName;
}

bool FWEFileTransferUserPrefs::isAutoCloseProgressDialog()
{
  return myIsAutoCloseProgressDialog;
}

bool FWEFileTransferUserPrefs::isShowConfirmDisconnect()
{
  return myIsShowConfirmDisconnect;
}

void FWEFileTransferUserPrefs::setLocalPathName(const QString &pathName)
{
  if (pathName == myLocalPathName)
    return;
  myLocalPathName = pathName;
  emit prefsChanged();
}

void FWEFileTransferUserPrefs::setTempPathName(const QString &pathName)
{
  if (pathName == myTempPathName)
    return;
  myTempPathName = pathName;
  emit prefsChanged();
}

void FWEFileTransferUserPrefs::setAutoCloseProgressDialog(bool isAutoClose)
{
  if (isAutoClose == myIsAutoCloseProgressDialog)
    return;
  myIsAutoCloseProgressDialog = isAutoClose;
  emit prefsChanged();
}

void FWEFileTransferUserPrefs::setShowConfirmDisconnect(bool isShow)
{
  if (isShow == myIsShowConfirmDisconnect)
    return;
  myIsShowConfirmDisconnect = isShow;
  emit prefsChanged();
}

void FWEFileTransferUserPrefs::doSaveState(QSettings *settings)
{
  KxQDialogUserPrefs::doSaveState(settings);
  settings->setValue(QStringLiteral("/localPath"), myLocalPathName);
  settings->setValue(QStringLiteral("/tempPath"), myTempPathName);
  settings->setValue(QStringLiteral("/downloadPath"), myDownloadPathName);
  settings->setValue(QStringLiteral("/closeProgress"), myIsAutoCloseProgressDialog);
  settings->setValue(QStringLiteral("/confirmDisconnect"), myIsShowConfirmDisconnect);
}

void FWEFileTransferUserPrefs::doReadState(QSettings *settings)
{
  KxQDialogUserPrefs::doReadState(settings);
  myLocalPathName = settings->value(QStringLiteral("/localPath"), myLocalPathName).toString();
  myTempPathName = settings->value(QStringLiteral("/tempPath"), myTempPathName).toString();
  myDownloadPathName =
      settings->value(QStringLiteral("/downloadPath"), myDownloadPathName).toString();
  myIsAutoCloseProgressDialog =
      settings->value(QStringLiteral("/closeProgress"), myIsAutoCloseProgressDialog).toBool();
  myIsShowConfirmDisconnect =
      settings->value(QStringLiteral("/confirmDisconnect"), myIsShowConfirmDisconnect).toBool();
}

void FWEFileTransferUserPrefs::determineDefaultTempDir()
{
  // Robot files are copied here for editing: a folder of this user alone,
  // never a shared one where others could plant or read files.
  QString path = FWEditorMain::makeTempFolder(KxQEnv::getIt()->appName());
  if (path.isEmpty())
  {
    qDebug("FWEEditorMain error creating temp dir = %s, will use local path",
           "<private temp folder>");
    path = QCoreApplication::applicationDirPath();
  }
  myTempPathName = QFileInfo(path).absoluteFilePath();
  qDebug() << "FWEFileTransferUserPrefs::determineDefaultTempDir()"
           << "found" << myTempPathName;
}

void FWEFileTransferUserPrefs::determineDefaultDownloadDir()
{
  auto isWritable = [](const QString &path)
  {
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(absolutePath), "!KxQ::isStringEmpty(absolutePath)",
                         "FWEGui/FWEFileTransferUserPrefs"))
      return false;
    return QFileInfo(absolutePath).isWritable();
  };
  QString chosen;
  const QDir home = QDir::home();
  if (home.exists())
  {
    const QString downloads = home.filePath(QStringLiteral("Downloads"));
    if (QFileInfo(downloads).isDir() && isWritable(downloads))
      chosen = downloads;
    else if (isWritable(home.path()))
      chosen = home.path();
  }
  if (chosen.isEmpty())
  {
    const QDir temp(QDir::tempPath());
    const QString own = temp.filePath(KxQEnv::getIt()->appName());
    if (temp.exists() && QFileInfo(own).isDir() && isWritable(own))
      chosen = own;
    else
      chosen = temp.path();
  }
  myDownloadPathName = QFileInfo(chosen).absoluteFilePath();
  qDebug() << "FWEFileTransferUserPrefs::determineDefaultDownloadDir()"
           << "found" << myDownloadPathName;
}
