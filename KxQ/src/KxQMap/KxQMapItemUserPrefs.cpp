#include "KxQMap/KxQMapItemUserPrefs.h"

#include "KxQCore/KxQGlobal.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QtDebug>

#include <cmath>
#include <mutex>

namespace
{
const char *UNIT = "KxQMap/KxQMapItemUserPrefs";
const int FIXED_FONT_SIZE = 12;
const int MAX_FIXED_FONT_SIZE = 48;
const QString FALLBACK_FAMILY = QStringLiteral("Times New Roman");

struct FontState
{
  std::mutex mutex;
  bool isDetermined = false;
  bool isScalable = false;
};

FontState &fontState()
{
  static FontState state;
  return state;
}
} // namespace

QFont KxQMapItemUserPrefs::defaultFont()
{
  FontState &state = fontState();
  std::lock_guard<std::mutex> guard(state.mutex);
  if (state.isDetermined)
  {
    QFont font(FALLBACK_FAMILY, FIXED_FONT_SIZE);
    if (state.isScalable)
      font.setPointSize(defaultFontSize);
    return font;
  }
  state.isDetermined = true;
  QFont font = QGuiApplication::font();
  state.isScalable = QFontDatabase().isSmoothlyScalable(font.family());
  qDebug() << "KxQMapItemUserPrefs::determineFont()"
           << "font = " << font.family() << "isScalable =" << state.isScalable;
  if (state.isScalable)
    font.setPointSize(defaultFontSize);
  const QFontInfo info(font);
  if (info.pointSize() < defaultFontSize)
  {
    qDebug("KxQMapItemUserPrefs::determineFont fontInfo: %s(%i) but requested font: %s(%i)",
           qPrintable(info.family()), info.pointSize(), qPrintable(font.family()),
           font.pointSize());
    font = QFont(FALLBACK_FAMILY, FIXED_FONT_SIZE);
    font.setPointSize(defaultFontSize);
    state.isScalable = QFontInfo(font).pointSize() == defaultFontSize;
  }
  return font;
}

bool KxQMapItemUserPrefs::isScalableDefault()
{
  defaultFont();
  FontState &state = fontState();
  std::lock_guard<std::mutex> guard(state.mutex);
  return state.isScalable;
}

KxQMapItemUserPrefs::KxQMapItemUserPrefs(const QString &name, const QColor &color,
                                         const QColor &secondaryColor, int dimension,
                                         bool saveOnQuit, QObject *parent)
    : KxQUserPrefs(parent)
{
  init(name, color, secondaryColor, color, dimension, saveOnQuit);
}

KxQMapItemUserPrefs::KxQMapItemUserPrefs(const QString &name, const QColor &color, int dimension,
                                         bool saveOnQuit, QObject *parent)
    : KxQUserPrefs(parent)
{
  init(name, color, color, color, dimension, saveOnQuit);
}

KxQMapItemUserPrefs::KxQMapItemUserPrefs(const QString &name, const QColor colors[3], int dimension,
                                         bool saveOnQuit, QObject *parent)
    : KxQUserPrefs(parent)
{
  init(name, colors[0], colors[1], colors[2], dimension, saveOnQuit);
}

KxQMapItemUserPrefs::KxQMapItemUserPrefs(const QString &name, bool readAndSave, QObject *parent)
    : KxQUserPrefs(parent)
{
  init(name, Qt::black, Qt::white, Qt::black, 0, readAndSave);
  if (readAndSave)
    readState();
}

KxQMapItemUserPrefs::~KxQMapItemUserPrefs() = default;

void KxQMapItemUserPrefs::init(const QString &name, const QColor &c0, const QColor &c1,
                               const QColor &c2, int dimension, bool saveOnQuit)
{
  myName = name;
  myBrushStyle = Qt::SolidPattern;
  myPenStyle = Qt::SolidLine;
  myDimension = dimension;
  myIsShowName = true;
  myIsScalable = false;
  myIsRequestedScalable = false;
  setFont(defaultFont(), isScalableDefault(), false);
  myColors[COLOR] = c0;
  myColors[SECONDARY_COLOR] = c1;
  myColors[TERTIARY_COLOR] = c2;
  if (saveOnQuit && QCoreApplication::instance() != nullptr)
    connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
}

bool KxQMapItemUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const KxQMapItemUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myName = prefs->myName;
  for (int i = 0; i < COLOR_COUNT; ++i)
    myColors[i] = prefs->myColors[i];
  myBrushStyle = prefs->myBrushStyle;
  myPenStyle = prefs->myPenStyle;
  myDimension = prefs->myDimension;
  myIsShowName = prefs->myIsShowName;
  myFont = prefs->myFont;
  myIsScalable = prefs->myIsScalable;
  myRequestedFont = prefs->myRequestedFont;
  myIsRequestedScalable = prefs->myIsRequestedScalable;
  emit prefsChanged();
  return true;
}

KxQUserPrefs *KxQMapItemUserPrefs::clone()
{
  auto *copy = new KxQMapItemUserPrefs(settingsGroup(), false, nullptr);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQMapItemUserPrefs::createDefault()
{
  return new KxQMapItemUserPrefs(settingsGroup(), false, nullptr);
}

QString KxQMapItemUserPrefs::settingsGroup()
{
  return myName;
}

void KxQMapItemUserPrefs::doSaveState(QSettings *settings)
{
  writeColor(settings, QStringLiteral("/color"), myColors[COLOR]);
  writeColor(settings, QStringLiteral("/secondaryColor"), myColors[SECONDARY_COLOR]);
  writeColor(settings, QStringLiteral("/tertiaryColor"), myColors[TERTIARY_COLOR]);
  settings->setValue(QStringLiteral("/brushStyle"), myBrushStyle);
  settings->setValue(QStringLiteral("/penStyle"), myPenStyle);
  settings->setValue(QStringLiteral("/dimension"), myDimension);
  settings->setValue(QStringLiteral("/isShowName"), myIsShowName);
  settings->setValue(QStringLiteral("/fontFixed"), myIsRequestedScalable ? 0 : 1);
  settings->setValue(QStringLiteral("/fontSize"), myRequestedFont.pointSize());
}

void KxQMapItemUserPrefs::doReadState(QSettings *settings)
{
  const char *const colorKeys[COLOR_COUNT] = {"/color", "/secondaryColor", "/tertiaryColor"};
  for (int i = 0; i < COLOR_COUNT; ++i)
  {
    const QString key = QString::fromLatin1(colorKeys[i]);
    if (settings->contains(key))
      myColors[i] = readColor(settings, key);
  }
  myBrushStyle = settings->value(QStringLiteral("/brushStyle"), myBrushStyle).toInt();
  myPenStyle = settings->value(QStringLiteral("/penStyle"), myPenStyle).toInt();
  myDimension = settings->value(QStringLiteral("/dimension"), myDimension).toInt();
  myIsShowName = settings->value(QStringLiteral("/isShowName"), myIsShowName).toBool();
  const int fixed = settings->value(QStringLiteral("/fontFixed"), 0).toInt();
  QFont font = myFont;
  font.setPointSize(settings->value(QStringLiteral("/fontSize"), defaultFontSize).toInt());
  setFont(font, fixed == 0, false);
  emit prefsChanged();
}

QColor KxQMapItemUserPrefs::color(int colorId)
{
  return colorId >= 0 && colorId < COLOR_COUNT ? myColors[colorId] : QColor();
}

int KxQMapItemUserPrefs::brushStyle()
{
  return myBrushStyle;
}

int KxQMapItemUserPrefs::penStyle()
{
  return myPenStyle;
}

int KxQMapItemUserPrefs::dimension()
{
  return myDimension;
}

bool KxQMapItemUserPrefs::isShowName()
{
  return myIsShowName;
}

QFont KxQMapItemUserPrefs::font()
{
  return myFont;
}

bool KxQMapItemUserPrefs::isScalable()
{
  return myIsScalable;
}

void KxQMapItemUserPrefs::setColor(int colorId, QColor color)
{
  if (colorId < 0 || colorId >= COLOR_COUNT || myColors[colorId] == color)
    return;
  myColors[colorId] = color;
  emit prefsChanged();
}

void KxQMapItemUserPrefs::setBrushStyle(Qt::BrushStyle brush)
{
  if (myBrushStyle == int(brush))
    return;
  myBrushStyle = brush;
  emit prefsChanged();
}

void KxQMapItemUserPrefs::setPenStyle(Qt::PenStyle pen)
{
  if (myPenStyle == int(pen))
    return;
  myPenStyle = pen;
  emit prefsChanged();
}

void KxQMapItemUserPrefs::setDimension(int dim)
{
  if (!KXQ_ASSERT(dim > 0, UNIT) || myDimension == dim)
    return;
  myDimension = dim;
  emit prefsChanged();
}

void KxQMapItemUserPrefs::setShowName(bool isVisible)
{
  if (myIsShowName == isVisible)
    return;
  myIsShowName = isVisible;
  emit prefsChanged();
}

void KxQMapItemUserPrefs::setFont(QFont font, bool isScalable, bool isNotify)
{
  myRequestedFont = font;
  myIsRequestedScalable = isScalable;
  QFont used = font;
  bool scalable = isScalable;
  const int size = used.pointSize();
  if (isScalable && isScalableDefault())
  {
    if (size % 100 != 0)
    {
      const int rounded = size < 100 ? 100 : size - size % 100;
      qDebug("KxQMapItemUserPrefs::setFont() scalable font point size must be multiple of 100, "
             "changed %i to %i",
             size, rounded);
      used.setPointSize(rounded);
    }
  }
  else if (isScalable)
  {
    const int fixedSize = int(std::lround(size * double(FIXED_FONT_SIZE) / defaultFontSize));
    qDebug("KxQMapItemUserPrefs::setFont() scalable font not available, changed %i to %i", size,
           fixedSize);
    used.setPointSize(fixedSize > 0 ? fixedSize : 1);
    scalable = false;
  }
  else if (size > MAX_FIXED_FONT_SIZE)
  {
    qDebug("KxQMapItemUserPrefs::setFont() fixed font point size exceeds maximum, changed %i to %i",
           size, MAX_FIXED_FONT_SIZE);
    used.setPointSize(MAX_FIXED_FONT_SIZE);
  }
  myFont = used;
  myIsScalable = scalable;
  if (isNotify)
    emit prefsChanged();
}
