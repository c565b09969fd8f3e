#include "KxQCore/KxQGlobal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QTime>
#include <QtDebug>

#include "platform/KxPrivateTempDir.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include <unistd.h>

namespace
{
const char *UNIT = "KxQCore/KxQGlobal";

QRecursiveMutex &robotNameMutex()
{
  static QRecursiveMutex mutex;
  return mutex;
}

std::map<int, std::string> &robotNameMap()
{
  static std::map<int, std::string> names;
  return names;
}

int ourCoordDisplay = KxQ::COORD_DISPLAY_MILLIMETERS;

QString tr(const char *text)
{
  return QCoreApplication::translate("KxQ", text);
}

// Rank of a known configuration category (1..6), 0 when unknown.
int categoryRank(const QString &name)
{
  static const char *const categories[] = {"Robot Interface", "Robot Operation", "Robot Physical",
                                           "Dominor",         "Security",        "Debug"};
  if (name.isNull())
    return 0;
  const QByteArray bytes = name.toUtf8();
  for (int i = 0; i < 6; ++i)
  {
    if (qstricmp(bytes.constData(), categories[i]) == 0)
      return i + 1;
  }
  return 0;
}

// Sort by an ordering; elements equivalent under it are ordered by a
// case-sensitive comparison (duplicates kept).
template <typename Less>
void groupedSort(QStringList *list, Less less)
{
  if (list == nullptr)
    return;
  std::vector<QString> items(list->begin(), list->end());
  std::stable_sort(items.begin(), items.end(), less);
  auto begin = items.begin();
  while (begin != items.end())
  {
    auto end = begin + 1;
    while (end != items.end() && !less(*begin, *end) && !less(*end, *begin))
      ++end;
    std::sort(begin, end, [](const QString &a, const QString &b) { return a < b; });
    begin = end;
  }
  list->clear();
  for (const QString &item : items)
    list->append(item);
}

// Natural order: digit runs compare by value, other runs ignoring case.
int naturalCompare(const QString &a, const QString &b)
{
  int i = 0;
  int j = 0;
  while (i < a.size() && j < b.size())
  {
    const bool da = a.at(i).isDigit();
    const bool db = b.at(j).isDigit();
    if (da && db)
    {
      int ei = i;
      while (ei < a.size() && a.at(ei).isDigit())
        ++ei;
      int ej = j;
      while (ej < b.size() && b.at(ej).isDigit())
        ++ej;
      int si = i;
      while (si < ei - 1 && a.at(si) == QLatin1Char('0'))
        ++si;
      int sj = j;
      while (sj < ej - 1 && b.at(sj) == QLatin1Char('0'))
        ++sj;
      const int lenA = ei - si;
      const int lenB = ej - sj;
      if (lenA != lenB)
        return lenA < lenB ? -1 : 1;
      const int c = QStringRef(&a, si, lenA).compare(QStringRef(&b, sj, lenB));
      if (c != 0)
        return c;
      i = ei;
      j = ej;
    }
    else
    {
      const QChar ca = a.at(i).toLower();
      const QChar cb = b.at(j).toLower();
      if (ca != cb)
        return ca < cb ? -1 : 1;
      ++i;
      ++j;
    }
  }
  if (i < a.size())
    return 1;
  if (j < b.size())
    return -1;
  return a.compare(b);
}
} // namespace

namespace KxQ
{
const QString DEFAULT_TIME_FORMAT = QStringLiteral("h:mm AP");

void assertWarning(const char *expression, const char *unit, int line)
{
  qWarning("ASSERT: \"%s\" in %s (%d)", expression ? expression : "", unit ? unit : "", line);
}

bool isStringEmpty(const QString &text)
{
  return text.isEmpty();
}

void copyText(std::string *toText, const QString &text)
{
  if (!KXQ_ASSERT(toText != NULL, UNIT))
    return;
  *toText = text.isNull() ? std::string() : text.toStdString();
}

void copyText(QString *toText, const QString &text)
{
  if (!KXQ_ASSERT(toText != NULL, UNIT))
    return;
  *toText = text.isNull() ? QStringLiteral("") : text;
}

void copyList(std::list<std::string> *toList, const QStringList &list)
{
  if (!KXQ_ASSERT(toList != NULL, UNIT))
    return;
  toList->clear();
  for (const QString &s : list)
    toList->push_back(s.isNull() ? std::string() : s.toStdString());
}

void copyList(QStringList *toList, const std::list<std::string> &list)
{
  if (!KXQ_ASSERT(toList != NULL, UNIT))
    return;
  toList->clear();
  for (const std::string &s : list)
    toList->append(QString::fromUtf8(s.c_str(), int(s.size())));
}

void copyList(QStringList *toList, const std::list<QString> &list)
{
  if (!KXQ_ASSERT(toList != NULL, UNIT))
    return;
  toList->clear();
  for (const QString &s : list)
    toList->append(s);
}

void copyPoints(std::vector<QPoint> *toPoints, const QVector<QPoint> &points)
{
  if (!KXQ_ASSERT(toPoints != NULL, UNIT))
    return;
  toPoints->assign(points.begin(), points.end());
}

void copyPoints(std::vector<QPointF> *toPoints, const QVector<QPoint> &points)
{
  if (!KXQ_ASSERT(toPoints != NULL, UNIT))
    return;
  toPoints->clear();
  for (const QPoint &p : points)
    toPoints->push_back(QPointF(p.x(), p.y()));
}

void copyPoints(QPolygon *toPoints, const std::vector<QPoint> &points)
{
  if (!KXQ_ASSERT(toPoints != NULL, UNIT))
    return;
  toPoints->clear();
  for (const QPoint &p : points)
    toPoints->append(p);
}

void copyPoints(QVector<QPoint> *toPoints, const std::vector<QPointF> &points)
{
  if (!KXQ_ASSERT(toPoints != NULL, UNIT))
    return;
  toPoints->clear();
  for (const QPointF &p : points)
    toPoints->append(QPoint(roundHalfUp(p.x()), roundHalfUp(p.y())));
}

void copyPoints(QPolygonF *toPoints, const std::vector<QPointF> &points)
{
  if (!KXQ_ASSERT(toPoints != NULL, UNIT))
    return;
  toPoints->clear();
  for (const QPointF &p : points)
    toPoints->append(p);
}

int roundHalfUp(double value)
{
  return int(std::floor(value + 0.5));
}

bool pointLess(const QPoint &a, const QPoint &b)
{
  return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
}

bool listContains(const QString &text, const std::list<std::string> &list)
{
  const QByteArray bytes = text.toUtf8();
  const std::string wanted(bytes.constData(), size_t(bytes.size()));
  return std::find(list.begin(), list.end(), wanted) != list.end();
}

bool listContains(const QString &text, const std::list<QString> &list)
{
  for (const QString &s : list)
  {
    if (s.compare(text, Qt::CaseSensitive) == 0)
      return true;
  }
  return false;
}

const char *listItemAt(int index, const std::list<std::string> &list)
{
  if (index < 0 || size_t(index) >= list.size())
    return nullptr;
  auto it = list.begin();
  std::advance(it, index);
  return it->c_str();
}

bool categoryNameLess(const QString &a, const QString &b)
{
  const int ra = categoryRank(a);
  const int rb = categoryRank(b);
  if (ra != 0 && rb != 0)
    return ra < rb;
  if (ra != 0)
    return true;
  if (rb != 0)
    return false;
  return QString::localeAwareCompare(a, b) < 0;
}

void sortCategoryNames(QStringList *list)
{
  groupedSort(list, categoryNameLess);
}

void sortLocaleAware(QStringList *list)
{
  groupedSort(list, [](const QString &a, const QString &b)
              { return QString::localeAwareCompare(a, b) < 0; });
}

void sortNatural(QStringList &list)
{
  std::stable_sort(list.begin(), list.end(),
                   [](const QString &a, const QString &b) { return naturalCompare(a, b) < 0; });
}

double toDouble(const QString &text, bool *ok)
{
  bool isOk = false;
  double value = QLocale::c().toDouble(text, &isOk);
  if (!isOk)
    value = 0;
  if (ok != nullptr)
    *ok = isOk;
  return value;
}

QString to24HourTime(const QString &timeText, const QString &format)
{
  const QString fmt = format.isEmpty() ? DEFAULT_TIME_FORMAT : format;
  if (!fmt.contains(QLatin1String("AP")))
    return timeText;
  QString newFormat = fmt;
  newFormat.remove(QLatin1String("AP"), Qt::CaseInsensitive);
  newFormat = newFormat.trimmed();
  return QTime::fromString(timeText, fmt).toString(newFormat);
}

void setRobotName(int robotId, const char *name)
{
  QMutexLocker locker(&robotNameMutex());
  const char *text = name != nullptr ? name : "";
  if (*robotName(robotId) != '\0' || *text == '\0')
    return;
  robotNameMap()[robotId] = text;
}

const char *robotName(int robotId)
{
  QMutexLocker locker(&robotNameMutex());
  auto it = robotNameMap().find(robotId);
  if (it == robotNameMap().end())
    return "";
  return it->second.c_str();
}

int coordDisplay()
{
  return ourCoordDisplay;
}

void setCoordDisplay(int mode)
{
  ourCoordDisplay = mode;
}

QString coordDisplayText(int mode)
{
  switch (mode)
  {
  case COORD_DISPLAY_MILLIMETERS:
    return tr("&Millimeters");
  case COORD_DISPLAY_METERS:
    return tr("M&eters");
  case COORD_DISPLAY_FEET_INCHES:
    return tr("&Feet/Inches");
  case COORD_DISPLAY_INCHES:
    return tr("&Inches");
  default:
    return tr("Unknown");
  }
}

QString toDoubleString(double value, char /*format*/, int precision)
{
  QString text = QString::number(value, 'f', precision < 0 ? 0 : precision);
  const int point = text.indexOf(QLatin1Char('.'));
  if (point >= 0)
  {
    int end = text.size();
    while (end > point + 2 && text.at(end - 1) == QLatin1Char('0'))
      --end;
    text.truncate(end);
  }
  return text;
}

QString toCoordText(double mm)
{
  switch (ourCoordDisplay)
  {
  case COORD_DISPLAY_MILLIMETERS:
    return toDoubleString(mm, 'f', 0);
  case COORD_DISPLAY_METERS:
    return tr("%1").arg(toDoubleString(mm / 1000.0, 'f', 3));
  case COORD_DISPLAY_FEET_INCHES:
  case COORD_DISPLAY_INCHES:
    return toLengthText(mm);
  default:
    return QString();
  }
}

QString toLengthText(double mm)
{
  switch (ourCoordDisplay)
  {
  case COORD_DISPLAY_MILLIMETERS:
    return toDoubleString(mm, 'f', 0);
  case COORD_DISPLAY_METERS:
    return tr("%1 m").arg(toDoubleString(mm / 1000.0, 'f', 3));
  case COORD_DISPLAY_FEET_INCHES:
  {
    const double inches = std::fabs(mm) / 25.4;
    int feet = int(inches / 12.0);
    const double rest = inches - 12.0 * feet;
    QString inchText = toInchFractionText(rest);
    if (inchText == QLatin1String("12"))
    {
      inchText = QStringLiteral("0");
      ++feet;
    }
    return (mm < 0 ? tr("-%1' %2\"") : tr("%1' %2\"")).arg(feet).arg(inchText);
  }
  case COORD_DISPLAY_INCHES:
    return (mm < 0 ? tr("-%1\"") : tr("%1\"")).arg(toInchFractionText(std::fabs(mm) / 25.4));
  default:
    return QString();
  }
}

QString toInchFractionText(double x)
{
  int whole = int(x);
  int numerator = roundHalfUp((x - whole) * 8.0);
  int denominator = 8;
  while (numerator > 0 && numerator % 2 == 0)
  {
    numerator /= 2;
    denominator /= 2;
  }
  if (numerator == 1 && denominator == 1)
  {
    ++whole;
    numerator = 0;
  }
  if (numerator != 0 && whole != 0)
    return tr("%1-%2/%3").arg(whole).arg(numerator).arg(denominator);
  if (numerator != 0)
    return tr("%2/%3").arg(numerator).arg(denominator);
  return tr("%1").arg(whole);
}

double fromLengthText(const QString &text, bool *ok)
{
  bool localOk = true;
  bool *okFlag = ok != nullptr ? ok : &localOk;
  auto number = [okFlag](const QString &part)
  {
    bool partOk = false;
    const double v = toDouble(part, &partOk);
    if (!partOk)
      *okFlag = false;
    return v;
  };
  auto integer = [okFlag](const QString &part)
  {
    bool partOk = false;
    const int v = part.toInt(&partOk, 10);
    if (!partOk)
      *okFlag = false;
    return partOk ? v : 0;
  };

  double value = 0;
  switch (ourCoordDisplay)
  {
  case COORD_DISPLAY_MILLIMETERS:
    value = number(text);
    break;
  case COORD_DISPLAY_METERS:
    value = number(text) * 1000.0;
    break;
  case COORD_DISPLAY_FEET_INCHES:
  case COORD_DISPLAY_INCHES:
  {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')))
    {
      negative = true;
      t.remove(0, 1);
    }
    const int feetMark = t.indexOf(QLatin1Char('\''));
    const int inchMark = t.indexOf(QLatin1Char('"'));
    double feet = 0;
    double inches = 0;
    bool skipInches = false;
    if (feetMark >= 1)
    {
      const QString feetPart = t.left(feetMark);
      feet = number(feetPart);
      if (feetPart.contains(QLatin1Char('.')))
        skipInches = true;
    }
    if (!skipInches)
    {
      QString inchPart;
      if (feetMark < 0)
        inchPart = inchMark >= 0 ? t.left(inchMark) : t;
      else if (inchMark > feetMark)
        inchPart = t.mid(feetMark + 1, inchMark - feetMark - 1);
      else
        inchPart = t.mid(feetMark + 1);
      inchPart = inchPart.trimmed();
      if (inchPart.isEmpty())
        inches = 0;
      else if (inchPart.contains(QLatin1Char('.')))
        inches = number(inchPart);
      else
      {
        const int dash = inchPart.indexOf(QLatin1Char('-'));
        const int slash = inchPart.indexOf(QLatin1Char('/'));
        bool isFraction = false;
        QString wholePart;
        QString numPart;
        QString denPart;
        if (dash >= 0 && dash < slash)
        {
          isFraction = true;
          wholePart = inchPart.left(dash).trimmed();
          numPart = inchPart.mid(dash + 1, slash - dash - 1).trimmed();
          denPart = inchPart.mid(slash + 1).trimmed();
        }
        else if (dash < 0 && slash >= 1)
        {
          isFraction = true;
          numPart = inchPart.left(slash).trimmed();
          denPart = inchPart.mid(slash + 1).trimmed();
        }
        if (isFraction)
        {
          inches = wholePart.isEmpty() ? 0 : integer(wholePart);
          int numerator = 0;
          int denominator = 0;
          if (*okFlag)
            numerator = integer(numPart);
          if (*okFlag)
            denominator = integer(denPart);
          if (*okFlag && denominator == 0)
            *okFlag = false;
          else if (*okFlag)
            inches += double(numerator) / double(denominator);
        }
        else
          inches = number(inchPart);
      }
    }
    value = (feet * 12.0 + inches) * 25.4;
    if (negative)
      value = -value;
    break;
  }
  default:
    return 0;
  }
  return double(roundHalfUp(value));
}

QString pathFileName(const QString &path)
{
  const QString p = QDir::toNativeSeparators(path);
  const QChar sep = QDir::separator();
  if (p.endsWith(sep))
    return QString();
  const int idx = p.lastIndexOf(sep);
  return idx < 0 ? p : p.mid(idx + 1);
}

QString pathDirName(const QString &path)
{
  const QString p = QDir::toNativeSeparators(path);
  const int idx = p.lastIndexOf(QDir::separator());
  return idx < 0 ? QString() : p.left(idx + 1);
}

QString joinPath(const QString &path, const QString &name)
{
  const QString p = QDir::toNativeSeparators(path);
  if (name.isEmpty())
    return p;
  const QString n = QDir::toNativeSeparators(name);
  if (!p.isEmpty() && !p.endsWith(QDir::separator()))
    return p + QDir::separator() + n;
  return p + n;
}

QString stripTrailingSeparator(const QString &path)
{
  if (path.endsWith(QDir::separator()))
    return path.left(path.size() - 1);
  return path;
}

int fileNameMax(const QString &path)
{
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  const long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
  return limit > 0 && limit <= INT_MAX ? int(limit) : NAME_MAX;
}

bool isFileNameTooLong(const QString &path, int *limit)
{
  const int most = fileNameMax(path);
  if (limit != nullptr)
    *limit = most;
  // The system counts the bytes of the name as it is stored.
  return QFile::encodeName(pathFileName(path)).size() > most;
}

QString expandTempPath(const QString &path, bool *expanded)
{
  static const QString TEMP_TOKEN = QStringLiteral("%TEMP%");
  if (expanded != nullptr)
    *expanded = false;
  if (!path.startsWith(TEMP_TOKEN) || path.size() == TEMP_TOKEN.size())
    return path;
  QString rest = QDir::toNativeSeparators(path.mid(TEMP_TOKEN.size()));
  while (rest.startsWith(QDir::separator()))
    rest.remove(0, 1);
  // Files of this user alone: a shared folder would let others plant links.
  const QString folder = QString::fromStdString(KxPrivateTempDir::path());
  if (folder.isEmpty())
    return QString();
  if (expanded != nullptr)
    *expanded = true;
  return joinPath(stripTrailingSeparator(folder), rest);
}

QString appendDateTimeToFileName(const QString &path)
{
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_hhmmss"));
  QStringList parts = pathFileName(path).split(QLatin1Char('.'));
  if (parts.size() == 1)
    parts[0] += stamp;
  else
    parts[parts.size() - 2] += stamp;
  return pathDirName(path) + parts.join(QLatin1Char('.'));
}
} // namespace KxQ
