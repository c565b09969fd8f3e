// Number entry: validators with and without macro-template placeholders,
// integer, double and degrees spin boxes, C-locale texts.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQGui/KxQDegreesSpinBox.h"
#include "KxQGui/KxQDoubleSpinBox.h"
#include "KxQGui/KxQDoubleValidator.h"
#include "KxQGui/KxQIntValidator.h"
#include "KxQGui/KxQSpinBox.h"

#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using kxqtest::MessageCapture;

namespace
{
const QValidator::State INVALID = QValidator::Invalid;
const QValidator::State INTERMEDIATE = QValidator::Intermediate;
const QValidator::State ACCEPTABLE = QValidator::Acceptable;

QValidator::State judge(const QValidator &validator, QString text)
{
  int pos = text.size();
  return validator.validate(text, pos);
}

// Opens the protected parts the tests read.
class OpenSpinBox : public KxQSpinBox
{
public:
  using KxQSpinBox::KxQSpinBox;
  using KxQSpinBox::lineEdit;
  using KxQSpinBox::stepEnabled;
};

class OpenDoubleSpinBox : public KxQDoubleSpinBox
{
public:
  using KxQDoubleSpinBox::KxQDoubleSpinBox;
  using KxQDoubleSpinBox::lineEdit;
};

class OpenDegreesSpinBox : public KxQDegreesSpinBox
{
public:
  using KxQDegreesSpinBox::KxQDegreesSpinBox;
  using KxQDegreesSpinBox::lineEdit;
};

// A process locale with a decimal comma for the life of the object.
class CommaLocale
{
public:
  CommaLocale() : myPrevious(QLocale()) { QLocale::setDefault(QLocale(QLocale::German)); }
  ~CommaLocale() { QLocale::setDefault(myPrevious); }

private:
  QLocale myPrevious;
};

void typeInto(QAbstractSpinBox *box, QLineEdit *edit, const QString &text)
{
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(box, Qt::Key_Return);
}
} // namespace

TEST(NumberEntry, ValidatorsWithAndWithoutPlaceholders)
{
  const struct
  {
    const char *text;
    QValidator::State withPlaceholders;
    QValidator::State intWithout;
    QValidator::State doubleWithout;
  } table[] = {
      {"$", INTERMEDIATE, INVALID, INVALID},
      {"$7", ACCEPTABLE, INVALID, INVALID},
      {"$12", INVALID, INVALID, INVALID},
      {"$a", INVALID, INVALID, INVALID},
      {"", INTERMEDIATE, INTERMEDIATE, INTERMEDIATE},
      {"42", ACCEPTABLE, ACCEPTABLE, ACCEPTABLE},
  };
  const KxQIntValidator intWith(0, 100, true);
  const KxQIntValidator intWithout(0, 100, false);
  const KxQDoubleValidator doubleWith(0, 100, 2, true);
  const KxQDoubleValidator doubleWithout(0, 100, 2, false);
  const KxQValidator placeholderOnly(true);
  for (const auto &row : table)
  {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.withPlaceholders, judge(intWith, row.text));
    EXPECT_EQ(row.withPlaceholders, judge(doubleWith, row.text));
    EXPECT_EQ(row.intWithout, judge(intWithout, row.text));
    EXPECT_EQ(row.doubleWithout, judge(doubleWithout, row.text));
  }
  EXPECT_EQ(INVALID, judge(placeholderOnly, "42"));
  EXPECT_EQ(ACCEPTABLE, judge(placeholderOnly, "$0"));
}

TEST(NumberEntry, IntegerBoxStepsOverPlaceholders)
{
  OpenSpinBox box(0, 100, 1, true);
  const struct
  {
    const char *typed;
    QAbstractSpinBox::StepEnabled enabled;
    const char *afterUp;
    const char *afterDown;
  } table[] = {
      {"$1", QAbstractSpinBox::StepUpEnabled, "$2", "$1"},
      {"$5", QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled, "$6", "$4"},
      {"$9", QAbstractSpinBox::StepDownEnabled, "$9", "$8"},
      {"$0", QAbstractSpinBox::StepNone, "$0", "$0"},
  };
  for (const auto &row : table)
  {
    SCOPED_TRACE(row.typed);
    box.lineEdit()->setText(row.typed);
    EXPECT_EQ(QString(row.typed), box.placeholderText());
    EXPECT_EQ(row.enabled, box.stepEnabled());
    if (row.enabled & QAbstractSpinBox::StepUpEnabled)
      box.stepBy(1);
    EXPECT_EQ(QString(row.afterUp), box.lineEdit()->text());
    box.lineEdit()->setText(row.typed);
    if (row.enabled & QAbstractSpinBox::StepDownEnabled)
      box.stepBy(-1);
    EXPECT_EQ(QString(row.afterDown), box.lineEdit()->text());
  }

  // A typed placeholder stays shown whatever the number does, until a
  // number is typed.
  box.lineEdit()->setText("$3");
  box.setValue(40);
  EXPECT_EQ(QString("$3"), box.lineEdit()->text());
  box.lineEdit()->setText("12");
  EXPECT_TRUE(box.placeholderText().isEmpty());
  box.setValue(13);
  EXPECT_EQ(QString("13"), box.lineEdit()->text());
}

TEST(NumberEntry, DoubleBoxTextsAndPrecision)
{
  OpenDoubleSpinBox box(2, 0, 100, 0.1);
  QSignalSpy spy(&box, SIGNAL(doubleValueChanged(double, bool)));
  const struct
  {
    double set;
    const char *shown;
    double held;
  } table[] = {{2.5, "2.5", 2.5}, {2.0, "2.0", 2.0}, {1.234, "1.23", 1.23}, {1.234, "1.23", 1.23}};
  for (const auto &row : table)
  {
    SCOPED_TRACE(row.set);
    box.setDoubleValue(row.set);
    EXPECT_EQ(QString(row.shown), box.lineEdit()->text());
    EXPECT_DOUBLE_EQ(row.held, box.doubleValue());
  }
  // Emitted on every call with the number given, also when nothing changed.
  ASSERT_EQ(4, spy.count());
  EXPECT_EQ(1.234, spy.at(3).at(0).toDouble());
  EXPECT_FALSE(spy.at(3).at(1).toBool());

  box.show();
  typeInto(&box, box.lineEdit(), "2.50");
  EXPECT_DOUBLE_EQ(2.5, box.doubleValue());
  EXPECT_EQ(QString("2.50"), box.lineEdit()->text());
  box.setDoubleValue(2.6);
  EXPECT_EQ(QString("2.6"), box.lineEdit()->text());

  // The box keeps the decimals of its precision.
  OpenDoubleSpinBox fine(3, 0, 10, 0.001);
  EXPECT_EQ(3, fine.decimals());
  fine.setDoubleValue(1.234);
  EXPECT_DOUBLE_EQ(1.234, fine.doubleValue());
  EXPECT_EQ(QString("1.234"), fine.lineEdit()->text());
}

TEST(NumberEntry, PrecisionOutOfRangeIsClampedAfterTheWarning)
{
  const struct
  {
    int given;
    int kept;
  } table[] = {{0, 1}, {-1, 1}, {7, 4}, {4, 4}};
  for (const auto &row : table)
  {
    SCOPED_TRACE(row.given);
    MessageCapture capture;
    KxQDoubleSpinBox box(row.given, 0, 100, 1);
    EXPECT_EQ(row.given == row.kept ? 0 : 1,
              capture.count("ASSERT: \"precision > 0 && precision < 5\""));
    EXPECT_EQ(row.kept, box.precision());
    EXPECT_EQ(row.kept, box.decimals());
    box.setDoubleValue(2.5);
    EXPECT_TRUE(std::isfinite(box.doubleValue()));
    EXPECT_DOUBLE_EQ(2.5, box.doubleValue());
  }
}

TEST(NumberEntry, DegreesWrapIntoTheRange)
{
  OpenDegreesSpinBox box(nullptr, "heading", 1);
  QSignalSpy spy(&box, SIGNAL(degreesChanged(double, bool)));
  box.setDegrees(190);
  EXPECT_DOUBLE_EQ(-170, box.degrees());
  ASSERT_EQ(1, spy.count());
  EXPECT_EQ(QVariantList({-170.0, false}), spy.at(0));
  box.setDegrees(-170);
  EXPECT_EQ(1, spy.count());

  OpenDegreesSpinBox fine(nullptr, nullptr, 3);
  fine.setDegrees(12.345);
  EXPECT_EQ(QString("12.3") + QChar(0x00B0), fine.lineEdit()->text());
  QString typed = QString("200") + QChar(0x00B0);
  fine.fixup(typed);
  EXPECT_EQ(QString("-160.0") + QChar(0x00B0), typed);
}

TEST(NumberEntry, WrappingOnlyBelowTheLargestInt)
{
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(KxQSpinBox(0, 100, 1, false).wrapping());
  EXPECT_FALSE(KxQSpinBox(0, INT_MAX, 1, false).wrapping());
  EXPECT_FALSE(KxQSpinBox(0, 100, 1, nullptr, nullptr, false).wrapping());
  EXPECT_TRUE(KxQDoubleSpinBox(1, 0, 100, 1).wrapping());
  EXPECT_FALSE(KxQDoubleSpinBox(1, 0, INT_MAX, 1, false).wrapping());
  EXPECT_FALSE(KxQDoubleSpinBox(1, 0, infinity, 1, false).wrapping());
  EXPECT_TRUE(KxQDegreesSpinBox().wrapping());

  KxQSpinBox box(0, 100, 1, false);
  box.setValue(100);
  box.stepBy(1);
  EXPECT_EQ(0, box.value());
}

TEST(NumberEntry, SuffixAndSpecialValueText)
{
  OpenDoubleSpinBox box(1, 0, 100, 0.5, false);
  box.setSuffix(" m");
  const QValidator *validator = box.lineEdit()->validator();
  EXPECT_EQ(ACCEPTABLE, judge(*validator, "3.5 m"));
  EXPECT_EQ(ACCEPTABLE, judge(*validator, "3.5m"));
  EXPECT_EQ(ACCEPTABLE, judge(*validator, "3.5"));
  box.setSpecialValueText("Auto");
  EXPECT_EQ(INTERMEDIATE, judge(*validator, "Au"));
  EXPECT_EQ(ACCEPTABLE, judge(*validator, "Auto"));
}

TEST(NumberEntry, DecimalCommaProcessLocaleChangesNothing)
{
  CommaLocale comma;
  OpenDoubleSpinBox box(2, 0, 100, 0.1);
  box.setDoubleValue(2.5);
  EXPECT_EQ(QString("2.5"), box.lineEdit()->text());
  EXPECT_EQ(ACCEPTABLE, judge(*box.lineEdit()->validator(), "2.5"));
  EXPECT_NE(ACCEPTABLE, judge(*box.lineEdit()->validator(), "2,5"));
  EXPECT_DOUBLE_EQ(2.5, box.valueFromText("2.5"));

  const KxQDoubleValidator validator(0, 100, 2, false);
  EXPECT_EQ(ACCEPTABLE, judge(validator, "12.25"));
  EXPECT_NE(ACCEPTABLE, judge(validator, "12,25"));

  OpenDegreesSpinBox degrees;
  degrees.setDegrees(45.5);
  EXPECT_EQ(QString("45.5") + QChar(0x00B0), degrees.lineEdit()->text());
}
