#include "KxQGui/KxQImageUserPrefs.h"

#include <QCoreApplication>
#include <QSettings>

namespace
{
const QString RESOLUTION_KEY = QStringLiteral("/jpegResolution");
const QString QUALITY_KEY = QStringLiteral("/jpegQuality");
const QString PADDING_KEY = QStringLiteral("/jpegPadding");
const QString SCALE_KEY = QStringLiteral("/isScaleInName");

template <class T>
bool changeValue(T &member, const T &value)
{
  if (member == value)
    return false;
  member = value;
  return true;
}
} // namespace

KxQImageUserPrefs::KxQImageUserPrefs(bool isRead, QObject *parent, const char *name)
    : KxQUserPrefs(parent, name), myIsLandscape(false), myJpegResolution(50), myJpegQuality(90),
      myJpegPadding(1), myIsIncludeScaleInName(false)
{
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
  }
}

KxQImageUserPrefs::~KxQImageUserPrefs() = default;

bool KxQImageUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const KxQImageUserPrefs *prefs = qobject_cast<const KxQImageUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myIsLandscape = prefs->isLandscape();
  myJpegResolution = prefs->jpegResolution();
  myJpegQuality = prefs->jpegQuality();
  myJpegPadding = prefs->jpegPadding();
  myIsIncludeScaleInName = prefs->isIncludeScaleInName();
  emit prefsChanged();
  return true;
}

KxQUserPrefs *KxQImageUserPrefs::clone()
{
  KxQImageUserPrefs *copy = new KxQImageUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQImageUserPrefs::createDefault()
{
  return new KxQImageUserPrefs(false);
}

QString KxQImageUserPrefs::settingsGroup()
{
  return QStringLiteral("/Images");
}

bool KxQImageUserPrefs::isLandscape() const
{
  return myIsLandscape;
}

int KxQImageUserPrefs::jpegResolution() const
{
  return myJpegResolution;
}

int KxQImageUserPrefs::jpegQuality() const
{
  return myJpegQuality;
}

int KxQImageUserPrefs::jpegPadding() const
{
  return myJpegPadding;
}

bool KxQImageUserPrefs::isIncludeScaleInName() const
{
  return myIsIncludeScaleInName;
}

void KxQImageUserPrefs::setLandscape(bool isLandscape)
{
  if (changeValue(myIsLandscape, isLandscape))
    emit prefsChanged();
}

void KxQImageUserPrefs::setJpegResolution(int res)
{
  if (changeValue(myJpegResolution, res))
    emit prefsChanged();
}

void KxQImageUserPrefs::setJpegQuality(int quality)
{
  if (changeValue(myJpegQuality, quality))
    emit prefsChanged();
}

void KxQImageUserPrefs::setJpegPadding(int padding)
{
  if (changeValue(myJpegPadding, padding))
    emit prefsChanged();
}

void KxQImageUserPrefs::setIncludeScaleInName(bool isInclude)
{
  if (changeValue(myIsIncludeScaleInName, isInclude))
    emit prefsChanged();
}

void KxQImageUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(RESOLUTION_KEY, myJpegResolution);
  settings->setValue(QUALITY_KEY, myJpegQuality);
  settings->setValue(PADDING_KEY, myJpegPadding);
  settings->setValue(SCALE_KEY, myIsIncludeScaleInName);
}

void KxQImageUserPrefs::doReadState(QSettings *settings)
{
  myJpegResolution = settings->value(RESOLUTION_KEY, myJpegResolution).toInt();
  myJpegQuality = settings->value(QUALITY_KEY, myJpegQuality).toInt();
  myJpegPadding = settings->value(PADDING_KEY, myJpegPadding).toInt();
  myIsIncludeScaleInName = settings->value(SCALE_KEY, myIsIncludeScaleInName).toBool();
}
