// Text, list, sorting, number, length and path helpers of the KxQ namespace.

#include "KxQCore/KxQGlobal.h"

#include "fwtesting/TestUtil.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "platform/KxPrivateTempDir.h"

namespace
{
class CoordModeGuard
{
public:
  explicit CoordModeGuard(int mode) : myOld(KxQ::coordDisplay()) { KxQ::setCoordDisplay(mode); }
  ~CoordModeGuard() { KxQ::setCoordDisplay(myOld); }

private:
  int myOld;
};
} // namespace

TEST(KxQGlobalTest, EmptyTestAndCopies)
{
  EXPECT_TRUE(KxQ::isStringEmpty(QString()));
  EXPECT_TRUE(KxQ::isStringEmpty(QString("")));
  EXPECT_FALSE(KxQ::isStringEmpty(QString(" ")));

  QString copy;
  KxQ::copyText(&copy, QString());
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_FALSE(copy.isNull());

  std::string std8;
  KxQ::copyText(&std8, QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"));
  EXPECT_EQ("Gr\xC3\xBC\xC3\x9F", std8);

  std::list<std::string> stdList;
  KxQ::copyList(&stdList, QStringList() << "a" << QString() << "c");
  EXPECT_EQ((std::list<std::string>{"a", "", "c"}), stdList);
  QStringList back;
  KxQ::copyList(&back, stdList);
  EXPECT_EQ(QStringList() << "a"
                          << ""
                          << "c",
            back);

  // A null target only warns.
  KxQ::copyText(static_cast<QString *>(nullptr), QString("x"));
}

TEST(KxQGlobalTest, PointCopiesRoundHalvesUpward)
{
  QVector<QPoint> rounded;
  KxQ::copyPoints(&rounded, std::vector<QPointF>{{2.5, -2.5}, {-2.6, 0.49}});
  ASSERT_EQ(2, rounded.size());
  EXPECT_EQ(QPoint(3, -2), rounded.at(0));
  EXPECT_EQ(QPoint(-3, 0), rounded.at(1));

  std::vector<QPointF> doubles;
  KxQ::copyPoints(&doubles, QVector<QPoint>{{1, 2}});
  ASSERT_EQ(1u, doubles.size());
  EXPECT_EQ(QPointF(1.0, 2.0), doubles.front());

  EXPECT_TRUE(KxQ::pointLess(QPoint(1, 5), QPoint(2, 0)));
  EXPECT_TRUE(KxQ::pointLess(QPoint(1, 0), QPoint(1, 1)));
  EXPECT_FALSE(KxQ::pointLess(QPoint(1, 1), QPoint(1, 1)));
}

TEST(KxQGlobalTest, ListMembershipAndAccess)
{
  const std::list<std::string> list{"ABC", "def"};
  EXPECT_FALSE(KxQ::listContains(QString("abc"), list));
  EXPECT_TRUE(KxQ::listContains(QString("ABC"), list));
  EXPECT_FALSE(KxQ::listContains(QString("ABC"), std::list<std::string>()));
  EXPECT_TRUE(KxQ::listContains(QString("def"), std::list<QString>{"x", "def"}));
  EXPECT_EQ(nullptr, KxQ::listItemAt(-1, list));
  EXPECT_EQ(nullptr, KxQ::listItemAt(2, list));
  EXPECT_STREQ("def", KxQ::listItemAt(1, list));
}

TEST(KxQGlobalTest, CategoryAndLocaleSorting)
{
  const fwtest::ScopedValue<QLocale> english(
      &QLocale::setDefault, QLocale(QLocale::English, QLocale::UnitedStates), QLocale());
  // Unknown names follow the user's collation, whatever it is here.
  const bool alphaFirst = QString::localeAwareCompare("alpha", "Zeta") < 0;
  QStringList list = {"debug", "Zeta", "Robot Physical", "Debug", "alpha"};
  KxQ::sortCategoryNames(&list);
  if (alphaFirst)
    EXPECT_EQ((QStringList{"Robot Physical", "Debug", "debug", "alpha", "Zeta"}), list);
  else
    EXPECT_EQ((QStringList{"Robot Physical", "Debug", "debug", "Zeta", "alpha"}), list);

  list = QStringList{"Security", "Motion", "Robot Interface"};
  KxQ::sortCategoryNames(&list);
  EXPECT_EQ((QStringList{"Robot Interface", "Security", "Motion"}), list);

  list = QStringList{"robot interface", "Robot Interface"};
  KxQ::sortCategoryNames(&list);
  EXPECT_EQ((QStringList{"Robot Interface", "robot interface"}), list);
  EXPECT_FALSE(KxQ::categoryNameLess("robot interface", "Robot Interface"));
  EXPECT_FALSE(KxQ::categoryNameLess("Robot Interface", "robot interface"));

  list = QStringList{"b", "a", "a"};
  KxQ::sortLocaleAware(&list);
  EXPECT_EQ((QStringList{"a", "a", "b"}), list);
}

TEST(KxQGlobalTest, NaturalSort)
{
  struct Case
  {
    QStringList in;
    QStringList out;
  };
  const Case cases[] = {
      {{"goal10", "goal2", "goal1"}, {"goal1", "goal2", "goal10"}},
      {{"b", "A", "a2", "a10"}, {"A", "a2", "a10", "b"}},
      {{"x007", "x7", "x06"}, {"x06", "x007", "x7"}},
      {{"10", "9", "100", ""}, {"", "9", "10", "100"}},
  };
  for (const Case &c : cases)
  {
    QStringList list = c.in;
    KxQ::sortNatural(list);
    EXPECT_EQ(c.out, list) << c.in.join(",").toStdString();
  }
}

TEST(KxQGlobalTest, NumbersTimesAndRobotNames)
{
  bool ok = false;
  EXPECT_DOUBLE_EQ(2.5, KxQ::toDouble("2.5", &ok));
  EXPECT_TRUE(ok);
  EXPECT_DOUBLE_EQ(0.0, KxQ::toDouble("abc", &ok));
  EXPECT_FALSE(ok);
  EXPECT_DOUBLE_EQ(0.0, KxQ::toDouble("2,5", nullptr));

  EXPECT_EQ(QString("13:30"), KxQ::to24HourTime("1:30 PM", ""));
  EXPECT_EQ(QString("1:30 PM"), KxQ::to24HourTime("1:30 PM", "hh:mm:ss"));
  EXPECT_EQ(QString("09:05"), KxQ::to24HourTime("09:05 AM", "hh:mm AP"));

  // Names stay for the process: ids no toolkit of another test takes, new
  // ones at each run.
  static int ourFirstId = 1000000;
  const int id = ourFirstId;
  ourFirstId += 3;
  KxQ::setRobotName(id, "a");
  KxQ::setRobotName(id, "b");
  EXPECT_STREQ("a", KxQ::robotName(id));
  EXPECT_STREQ("", KxQ::robotName(id + 1));
  KxQ::setRobotName(id + 2, nullptr);
  KxQ::setRobotName(id + 2, "later");
  EXPECT_STREQ("later", KxQ::robotName(id + 2));
}

TEST(KxQGlobalTest, DoubleString)
{
  EXPECT_EQ(QString("1.23"), KxQ::toDoubleString(1.23, 'g', 6));
  EXPECT_EQ(QString("-0.5"), KxQ::toDoubleString(-0.5, 'f', 3));
  EXPECT_EQ(QString("1234567.0"), KxQ::toDoubleString(1234567.0, 'g', 6));
  EXPECT_EQ(QString("1235"), KxQ::toDoubleString(1234.6, 'f', 0));
  EXPECT_EQ(QString("0.000001"), KxQ::toDoubleString(1e-6, 'g', 6));
}

TEST(KxQGlobalTest, CoordinateAndLengthText)
{
  struct Case
  {
    int mode;
    double mm;
    const char *coord;
    const char *length;
  };
  const Case cases[] = {
      {KxQ::COORD_DISPLAY_MILLIMETERS, 1234.6, "1235", "1235"},
      {KxQ::COORD_DISPLAY_MILLIMETERS, -12.0, "-12", "-12"},
      {KxQ::COORD_DISPLAY_METERS, 1500, "1.5", "1.5 m"},
      {KxQ::COORD_DISPLAY_METERS, 2000, "2.0", "2.0 m"},
      {KxQ::COORD_DISPLAY_METERS, 1234.6, "1.235", "1.235 m"},
      {KxQ::COORD_DISPLAY_FEET_INCHES, 1000, "3' 3-3/8\"", "3' 3-3/8\""},
      {KxQ::COORD_DISPLAY_FEET_INCHES, -1000, "-3' 3-3/8\"", "-3' 3-3/8\""},
      {KxQ::COORD_DISPLAY_FEET_INCHES, 609.6, "2' 0\"", "2' 0\""},
      {KxQ::COORD_DISPLAY_FEET_INCHES, 609, "2' 0\"", "2' 0\""},
      {KxQ::COORD_DISPLAY_INCHES, 1000, "39-3/8\"", "39-3/8\""},
      {KxQ::COORD_DISPLAY_INCHES, 12.7, "1/2\"", "1/2\""},
      {KxQ::COORD_DISPLAY_INCHES, 0, "0\"", "0\""},
      {KxQ::COORD_DISPLAY_INCHES, -12.7, "-1/2\"", "-1/2\""},
      {7, 1000, "", ""},
  };
  for (const Case &c : cases)
  {
    CoordModeGuard guard(c.mode);
    EXPECT_EQ(QString(c.coord), KxQ::toCoordText(c.mm)) << c.mode << " " << c.mm;
    EXPECT_EQ(QString(c.length), KxQ::toLengthText(c.mm)) << c.mode << " " << c.mm;
  }
}

TEST(KxQGlobalTest, InchFractions)
{
  const std::pair<double, const char *> cases[] = {
      {11.96, "12"}, {0.06, "0"},      {0.5, "1/2"},  {11.5, "11-1/2"},
      {0.25, "1/4"}, {3.375, "3-3/8"}, {0.75, "3/4"}, {2.0, "2"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(QString(c.second), KxQ::toInchFractionText(c.first)) << c.first;
}

TEST(KxQGlobalTest, LengthParsing)
{
  struct Case
  {
    int mode;
    const char *text;
    double mm;
    bool ok;
  };
  const Case cases[] = {
      {KxQ::COORD_DISPLAY_MILLIMETERS, "1234.5", 1235, true},
      {KxQ::COORD_DISPLAY_MILLIMETERS, "abc", 0, false},
      {KxQ::COORD_DISPLAY_METERS, "1.5", 1500, true},
      {KxQ::COORD_DISPLAY_METERS, "-0.0005", -0, true},
      {KxQ::COORD_DISPLAY_FEET_INCHES, "2' 11-1/2\"", 902, true},
      {KxQ::COORD_DISPLAY_FEET_INCHES, "-2'", -610, true},
      {KxQ::COORD_DISPLAY_FEET_INCHES, "3.5'", 1067, true},
      {KxQ::COORD_DISPLAY_FEET_INCHES, "1/2\"", 13, true},
      {KxQ::COORD_DISPLAY_FEET_INCHES, "7", 178, true},
      {KxQ::COORD_DISPLAY_FEET_INCHES, "7.25", 184, true},
      {KxQ::COORD_DISPLAY_FEET_INCHES, "1-1/0\"", 25, false},
      {KxQ::COORD_DISPLAY_FEET_INCHES, "x'", 0, false},
      {KxQ::COORD_DISPLAY_INCHES, "39-3/8\"", 1000, true},
      {KxQ::COORD_DISPLAY_INCHES, "-1/2\"", -13, true},
      {9, "12", 0, true},
  };
  for (const Case &c : cases)
  {
    CoordModeGuard guard(c.mode);
    bool ok = true;
    EXPECT_DOUBLE_EQ(c.mm, KxQ::fromLengthText(c.text, &ok)) << c.mode << " " << c.text;
    EXPECT_EQ(c.ok, ok) << c.mode << " " << c.text;
  }
}

TEST(KxQGlobalTest, LengthTextRoundTrip)
{
  // What is shown is read back to the same millimetres at the shown precision.
  const double lengths[] = {0, 25.4, 609.6, 1000, -1000, 12345.6};
  for (int mode = 0; mode < KxQ::COORD_DISPLAY_COUNT; ++mode)
  {
    CoordModeGuard guard(mode);
    for (double mm : lengths)
    {
      bool ok = true;
      const double back = KxQ::fromLengthText(KxQ::toLengthText(mm).remove(" m"), &ok);
      EXPECT_TRUE(ok) << mode << " " << mm;
      // An eighth of an inch is 3.2 mm.
      EXPECT_NEAR(mm, back, mode >= 2 ? 3.2 : 1.0) << mode << " " << mm;
    }
  }
}

TEST(KxQGlobalTest, PathFunctions)
{
  EXPECT_EQ(QString("log.txt"), KxQ::pathFileName("/var/log/log.txt"));
  EXPECT_EQ(QString(""), KxQ::pathFileName("/var/log/"));
  EXPECT_EQ(QString("log.txt"), KxQ::pathFileName("log.txt"));
  EXPECT_EQ(QString("/var/log/"), KxQ::pathDirName("/var/log/log.txt"));
  EXPECT_EQ(QString(""), KxQ::pathDirName("log.txt"));
  EXPECT_EQ(QString("/a/b"), KxQ::joinPath("/a", "b"));
  EXPECT_EQ(QString("/a/b"), KxQ::joinPath("/a/", "b"));
  EXPECT_EQ(QString("/a"), KxQ::joinPath("/a", ""));
  EXPECT_EQ(QString("b"), KxQ::joinPath("", "b"));
  EXPECT_EQ(QString("/a"), KxQ::stripTrailingSeparator("/a/"));
  EXPECT_EQ(QString("/a"), KxQ::stripTrailingSeparator("/a"));

  bool expanded = false;
  // Into the user's private temporary folder, not the shared one.
  const QString privateFolder = QString::fromStdString(KxPrivateTempDir::path());
  ASSERT_FALSE(privateFolder.isEmpty());
  EXPECT_EQ(privateFolder + "App/log.txt", KxQ::expandTempPath("%TEMP%/App/log.txt", &expanded));
  EXPECT_TRUE(expanded);
  EXPECT_EQ(QString("%TEMP%"), KxQ::expandTempPath("%TEMP%", &expanded));
  EXPECT_FALSE(expanded);
  EXPECT_EQ(QString("%temp%/x"), KxQ::expandTempPath("%temp%/x", &expanded));
  EXPECT_FALSE(expanded);
}

TEST(KxQGlobalTest, DateTimeStampInFileName)
{
  const QRegularExpression stamped("^/tmp/x/log_\\d{8}_\\d{6}\\.txt$");
  EXPECT_TRUE(stamped.match(KxQ::appendDateTimeToFileName("/tmp/x/log.txt")).hasMatch());
  const QRegularExpression plain("^log_\\d{8}_\\d{6}$");
  EXPECT_TRUE(plain.match(KxQ::appendDateTimeToFileName("log")).hasMatch());
  const QRegularExpression twoDots("^a\\.b_\\d{8}_\\d{6}\\.c$");
  EXPECT_TRUE(twoDots.match(KxQ::appendDateTimeToFileName("a.b.c")).hasMatch());
}
