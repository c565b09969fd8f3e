#include "KxQGui/KxQMainWindowUserPrefs.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHooks.h"

#include <QDir>
#include <QSettings>

namespace
{
// The environment frees memory by the main window's option (KxQHooks).
bool isMinimizeMemoryOf(KxQMainWindowUserPrefs *prefs)
{
  return prefs->isMinimizeMemory();
}

const bool mainWindowHooksSet = []
{
  KxQHooks::get().isMinimizeMemory = &isMinimizeMemoryOf;
  return true;
}();
} // namespace

KxQMainWindowUserPrefs::KxQMainWindowUserPrefs(bool isRead, QObject *parent, const char *name)
    : KxQWidgetUserPrefs(QString(), 1000, 600, false, parent, name), myIsMaximized(false),
      myIsShowLabels(true), myIsShowLargeIcons(false), myCoordDisplay(0),
      myIsHorizCameraButtons(true), myVideoWarning(10000), myIsMinimizeMemory(true),
      myAnimationTimeout(100)
{
  if (isRead)
    readState();
}

KxQMainWindowUserPrefs::~KxQMainWindowUserPrefs() = default;

bool KxQMainWindowUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const KxQMainWindowUserPrefs *prefs = qobject_cast<const KxQMainWindowUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  bool changed = copyGeometry(prefs);
  auto copy = [&changed](auto &mine, const auto &theirs)
  {
    if (mine != theirs)
    {
      mine = theirs;
      changed = true;
    }
  };
  copy(myIsMaximized, prefs->myIsMaximized);
  copy(myIsShowLabels, prefs->myIsShowLabels);
  copy(myIsShowLargeIcons, prefs->myIsShowLargeIcons);
  copy(myCoordDisplay, prefs->myCoordDisplay);
  copy(myIsHorizCameraButtons, prefs->myIsHorizCameraButtons);
  copy(myVideoWarning, prefs->myVideoWarning);
  copy(myIsMinimizeMemory, prefs->myIsMinimizeMemory);
  copy(myAnimationTimeout, prefs->myAnimationTimeout);
  return changed;
}

KxQUserPrefs *KxQMainWindowUserPrefs::clone()
{
  KxQMainWindowUserPrefs *copy = new KxQMainWindowUserPrefs(false, nullptr, nullptr);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQMainWindowUserPrefs::createDefault()
{
  return new KxQMainWindowUserPrefs(false, nullptr, nullptr);
}

QString KxQMainWindowUserPrefs::settingsGroup()
{
  return QStringLiteral("/MainWindow");
}

QString KxQMainWindowUserPrefs::settingsFileName()
{
  return mySettingsFileName;
}

bool KxQMainWindowUserPrefs::isMaximized()
{
  return myIsMaximized;
}

bool KxQMainWindowUserPrefs::isShowToolBarLabels()
{
  return myIsShowLabels;
}

bool KxQMainWindowUserPrefs::isShowLargeIcons()
{
  return myIsShowLargeIcons;
}

int KxQMainWindowUserPrefs::coordDisplay()
{
  return myCoordDisplay;
}

bool KxQMainWindowUserPrefs::isHorizontalCameraButtons()
{
  return myIsHorizCameraButtons;
}

int KxQMainWindowUserPrefs::videoWarningThreshold()
{
  return myVideoWarning;
}

bool KxQMainWindowUserPrefs::isMinimizeMemory()
{
  return myIsMinimizeMemory;
}

int KxQMainWindowUserPrefs::animationTimeout()
{
  return myAnimationTimeout;
}

void KxQMainWindowUserPrefs::setSettingsFileName(const QString &name)
{
  mySettingsFileName = name;
}

namespace
{
template <class T>
bool changeWindowValue(T &member, const T &value)
{
  if (member == value)
    return false;
  member = value;
  return true;
}
} // namespace

void KxQMainWindowUserPrefs::setMaximized(bool isMaximized)
{
  if (changeWindowValue(myIsMaximized, isMaximized))
    emit prefsChanged();
}

void KxQMainWindowUserPrefs::setShowToolBarLabels(bool isShowLabels)
{
  if (changeWindowValue(myIsShowLabels, isShowLabels))
    emit prefsChanged();
}

void KxQMainWindowUserPrefs::setShowLargeIcons(bool isShowLargeIcons)
{
  if (changeWindowValue(myIsShowLargeIcons, isShowLargeIcons))
    emit prefsChanged();
}

void KxQMainWindowUserPrefs::setCoordDisplay(int cd)
{
  if (cd == myCoordDisplay && cd == KxQ::coordDisplay())
    return;
  myCoordDisplay = cd;
  KxQ::setCoordDisplay(cd);
  emit prefsChanged();
}

void KxQMainWindowUserPrefs::setHorizontalCameraButtons(bool isHorizontal)
{
  if (changeWindowValue(myIsHorizCameraButtons, isHorizontal))
    emit prefsChanged();
}

void KxQMainWindowUserPrefs::setVideoWarningThreshold(int msecs)
{
  if (changeWindowValue(myVideoWarning, msecs))
    emit prefsChanged();
}

void KxQMainWindowUserPrefs::setMinimizeMemory(bool isMinimize)
{
  myIsMinimizeMemory = isMinimize;
}

void KxQMainWindowUserPrefs::setAnimationTimeout(int msecs)
{
  if (changeWindowValue(myAnimationTimeout, msecs))
    emit prefsChanged();
}

void KxQMainWindowUserPrefs::doSaveLookAndFeel(QSettings *) {}

void KxQMainWindowUserPrefs::doReadLookAndFeel(QSettings *) {}

void KxQMainWindowUserPrefs::doSaveState(QSettings *settings)
{
  KxQWidgetUserPrefs::doSaveState(settings);
  settings->setValue(QStringLiteral("/settingsFileName"), mySettingsFileName);
  settings->beginGroup(QStringLiteral("/LookAndFeel"));
  settings->setValue(QStringLiteral("/isMaximized"), myIsMaximized);
  settings->setValue(QStringLiteral("/isShowLabels"), myIsShowLabels);
  settings->setValue(QStringLiteral("/isShowLargeIcons"), myIsShowLargeIcons);
  settings->setValue(QStringLiteral("/coordDisplay"), myCoordDisplay);
  settings->setValue(QStringLiteral("/isHorizCameraButtons"), myIsHorizCameraButtons);
  settings->setValue(QStringLiteral("/videoWarning"), myVideoWarning);
  settings->setValue(QStringLiteral("/isMinimizeMemory"), myIsMinimizeMemory);
  settings->setValue(QStringLiteral("/animationTimeout"), myAnimationTimeout);
  doSaveLookAndFeel(settings);
  settings->endGroup();
}

void KxQMainWindowUserPrefs::doReadState(QSettings *settings)
{
  KxQWidgetUserPrefs::doReadState(settings);
  mySettingsFileName =
      settings->value(QStringLiteral("/settingsFileName"), mySettingsFileName).toString();
  if (mySettingsFileName.isEmpty())
    mySettingsFileName =
        QDir::homePath() + QDir::separator() + KxQEnv::getIt()->appName() + QStringLiteral(".ini");
  settings->beginGroup(QStringLiteral("/LookAndFeel"));
  myIsMaximized = settings->value(QStringLiteral("/isMaximized"), myIsMaximized).toBool();
  myIsShowLabels = settings->value(QStringLiteral("/isShowLabels"), myIsShowLabels).toBool();
  myIsShowLargeIcons =
      settings->value(QStringLiteral("/isShowLargeIcons"), myIsShowLargeIcons).toBool();
  const int cd = settings->value(QStringLiteral("/coordDisplay"), myCoordDisplay).toInt();
  if (cd >= 0 && cd < KxQ::COORD_DISPLAY_COUNT)
    setCoordDisplay(cd);
  myIsHorizCameraButtons =
      settings->value(QStringLiteral("/isHorizCameraButtons"), myIsHorizCameraButtons).toBool();
  myVideoWarning = settings->value(QStringLiteral("/videoWarning"), myVideoWarning).toInt();
  myIsMinimizeMemory =
      settings->value(QStringLiteral("/isMinimizeMemory"), myIsMinimizeMemory).toBool();
  myAnimationTimeout =
      settings->value(QStringLiteral("/animationTimeout"), myAnimationTimeout).toInt();
  doReadLookAndFeel(settings);
  settings->endGroup();
}
