#ifndef KXQGLOBAL_H
#define KXQGLOBAL_H

#include <QPoint>
#include <QPointF>
#include <QPolygon>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <list>
#include <string>
#include <vector>

// Soft assertion: logs "ASSERT: ..." as a Qt warning and lets the caller take
// its safe path. The unit is the library folder and file name, such as
// "KxQCore/KxQGlobal".
#define KXQ_ASSERT(cond, unit)                                                                     \
  ((cond) ? true : (KxQ::assertWarning(#cond, (unit), __LINE__), false))

// Same, with the expression text given explicitly.
#define KXQ_ASSERT_TEXT(cond, text, unit)                                                          \
  ((cond) ? true : (KxQ::assertWarning((text), (unit), __LINE__), false))

namespace KxQ
{
/// Robot id meaning "no robot".
const int NULL_ROBOT_ID = 0;

/// Three-valued state; used as a test verdict (0 undecided, 1 passed, 2 failed).
enum TriState
{
  TRI_STATE_UNDECIDED = 0,
  TRI_STATE_PASSED = 1,
  TRI_STATE_FAILED = 2
};

/// Writes the soft assertion warning "ASSERT: "<expr>" in <unit> (<line>)".
void assertWarning(const char *expression, const char *unit, int line);

// Empty test and text copies
bool isStringEmpty(const QString &text);
void copyText(std::string *toText, const QString &text);
void copyText(QString *toText, const QString &text);
void copyList(std::list<std::string> *toList, const QStringList &list);
void copyList(QStringList *toList, const std::list<std::string> &list);
void copyList(QStringList *toList, const std::list<QString> &list);

// Point-list copies; the first argument is the target.
void copyPoints(std::vector<QPoint> *toPoints, const QVector<QPoint> &points);
void copyPoints(std::vector<QPointF> *toPoints, const QVector<QPoint> &points);
void copyPoints(QPolygon *toPoints, const std::vector<QPoint> &points);
void copyPoints(QVector<QPoint> *toPoints, const std::vector<QPointF> &points);
void copyPoints(QPolygonF *toPoints, const std::vector<QPointF> &points);

/// Rounds to the nearest integer with halves upward (2.5 -> 3, -2.5 -> -2).
int roundHalfUp(double value);

// Ordering, membership and access
bool pointLess(const QPoint &a, const QPoint &b);
bool listContains(const QString &text, const std::list<std::string> &list);
bool listContains(const QString &text, const std::list<QString> &list);
const char *listItemAt(int index, const std::list<std::string> &list);
bool categoryNameLess(const QString &a, const QString &b);
void sortCategoryNames(QStringList *list);
void sortLocaleAware(QStringList *list);
/// Sorts in place in number-aware order ("a2" before "a10").
void sortNatural(QStringList &list);

// Numbers and times
double toDouble(const QString &text, bool *ok);
/// Default time format of to24HourTime.
extern const QString DEFAULT_TIME_FORMAT;
QString to24HourTime(const QString &timeText, const QString &format);

// Robot-name registry (log prefixes by robot id); thread-safe.
void setRobotName(int robotId, const char *name);
const char *robotName(int robotId);

// Coordinate display mode
enum CoordDisplay
{
  COORD_DISPLAY_MILLIMETERS = 0,
  COORD_DISPLAY_METERS = 1,
  COORD_DISPLAY_FEET_INCHES = 2,
  COORD_DISPLAY_INCHES = 3,
  COORD_DISPLAY_COUNT = 4
};

int coordDisplay();
void setCoordDisplay(int mode);
/// The user's menu text of a mode ("Unknown" outside the range).
QString coordDisplayText(int mode);

QString toDoubleString(double value, char format = 'g', int precision = 6);
QString toCoordText(double millimeters);
QString toLengthText(double millimeters);
QString toInchFractionText(double inches);
double fromLengthText(const QString &text, bool *ok);

// Path functions (native separators)
QString pathFileName(const QString &path);
QString pathDirName(const QString &path);
QString joinPath(const QString &path, const QString &name);
QString stripTrailingSeparator(const QString &path);
/// The longest file name, in bytes, that the folder of path takes (its
/// system's limit, NAME_MAX where the system does not say).
int fileNameMax(const QString &path);
/// Whether the file name of path is longer than its folder takes; limit
/// gets that folder's longest.
bool isFileNameTooLong(const QString &path, int *limit = nullptr);
/// A path starting "%TEMP%" with that token replaced by the user's private
/// temporary folder (mode 0700, never the shared one); empty when there is
/// no such folder. Other paths come back as they are.
QString expandTempPath(const QString &path, bool *expanded = nullptr);
QString appendDateTimeToFileName(const QString &path);
} // namespace KxQ

#endif // KXQGLOBAL_H
