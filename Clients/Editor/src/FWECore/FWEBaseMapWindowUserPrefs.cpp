#include "FWECore/FWEBaseMapWindowUserPrefs.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

FWEBaseMapWindowUserPrefs::FWEBaseMapWindowUserPrefs(const QString &settingsGroup, bool read,
                                                     QObject *parent, const char *name)
    : KxQMapViewUserPrefs(settingsGroup, false, parent, name), myIsShowExtendedStatus(false)
{
  if (read)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
              &KxQUserPrefs::saveState);
  }
}

FWEBaseMapWindowUserPrefs::~FWEBaseMapWindowUserPrefs() = default;

bool FWEBaseMapWindowUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const FWEBaseMapWindowUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  KxQMapViewUserPrefs::setPrefs(other);
  myCurrentTab = prefs->myCurrentTab;
  myPaneSizes = prefs->myPaneSizes;
  myIsShowExtendedStatus = prefs->myIsShowExtendedStatus;
  return true;
}

KxQUserPrefs *FWEBaseMapWindowUserPrefs::clone()
{
  FWEBaseMapWindowUserPrefs *copy = new FWEBaseMapWindowUserPrefs(settingsGroup(), false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEBaseMapWindowUserPrefs::createDefault()
{
  return new FWEBaseMapWindowUserPrefs(settingsGroup(), false);
}

void FWEBaseMapWindowUserPrefs::doSaveState(QSettings *settings)
{
  KxQMapViewUserPrefs::doSaveState(settings);
  settings->setValue(QStringLiteral("/currentTab"), myCurrentTab);
  QStringList sizes;
  for (int size : myPaneSizes)
    sizes << QString::number(size);
  settings->setValue(QStringLiteral("/paneSizes"), sizes);
  settings->setValue(QStringLiteral("/isShowExtendedStatus"), myIsShowExtendedStatus);
}

void FWEBaseMapWindowUserPrefs::doReadState(QSettings *settings)
{
  KxQMapViewUserPrefs::doReadState(settings);
  myCurrentTab = settings->value(QStringLiteral("/currentTab"), myCurrentTab).toString();
  const QStringList sizes = settings->value(QStringLiteral("/paneSizes")).toStringList();
  myPaneSizes.clear();
  for (const QString &text : sizes)
  {
    bool ok = false;
    const int size = text.toInt(&ok, 10);
    if (!ok)
    {
      qDebug("FWEBaseMapWindowUserPrefs::doReadState() error processing pane size: %s",
             text.toUtf8().constData());
      break;
    }
    myPaneSizes.append(size);
  }
  myIsShowExtendedStatus =
      settings->value(QStringLiteral("/isShowExtendedStatus"), myIsShowExtendedStatus).toBool();
}

QString FWEBaseMapWindowUserPrefs::currentTab() const
{
  return myCurrentTab;
}

QList<int> FWEBaseMapWindowUserPrefs::paneSizes() const
{
  return myPaneSizes;
}

bool FWEBaseMapWindowUserPrefs::isShowExtendedStatus() const
{
  return myIsShowExtendedStatus;
}

void FWEBaseMapWindowUserPrefs::setCurrentTab(const QString &tab)
{
  if (tab == myCurrentTab)
    return;
  myCurrentTab = tab;
  emit prefsChanged();
}

void FWEBaseMapWindowUserPrefs::setPaneSizes(const QList<int> &sizes)
{
  myPaneSizes = sizes;
  emit prefsChanged();
}

void FWEBaseMapWindowUserPrefs::setShowExtendedStatus(bool isShow)
{
  myIsShowExtendedStatus = isShow;
  emit prefsChanged();
}
