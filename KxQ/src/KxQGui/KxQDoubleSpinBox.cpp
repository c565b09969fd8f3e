#include "KxQGui/KxQDoubleSpinBox.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQDoubleSpinBoxValidator.h"

#include "base/KxUtil.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QtDebug>

#include <climits>
#include <cmath>

namespace
{
const char *UNIT = "KxQGui/KxQDoubleSpinBox";
const int MIN_PRECISION = 1;
const int MAX_PRECISION = 4;
} // namespace

KxQDoubleSpinBox::KxQDoubleSpinBox(int precision, double minimum, double maximum, double singleStep,
                                   QWidget *parent)
    : QDoubleSpinBox(parent), myPrecision(precision), myMultiplier(1), myDoubleValue(minimum),
      myIsUserEdit(false), myIsParamPlaceholderAllowed(false)
{
  // A precision out of range is brought into it, so the box always shows
  // and keeps the decimals it reports.
  if (!KXQ_ASSERT_TEXT(precision > 0 && precision < 5, "precision > 0 && precision < 5", UNIT))
    myPrecision = qBound(MIN_PRECISION, precision, MAX_PRECISION);
  setLocale(QLocale::c());
  setDecimals(myPrecision);
  setWrapping(maximum < INT_MAX);
  KxQDoubleSpinBoxValidator *validator =
      new KxQDoubleSpinBoxValidator(minimum, maximum, myPrecision, false, this);
  validator->setLocale(QLocale::c());
  lineEdit()->setValidator(validator);
  connect(lineEdit(), SIGNAL(textChanged(QString)), this, SLOT(onTextChanged(QString)));
  setMinimum(minimum * myMultiplier);
  setMaximum(maximum * myMultiplier);
  setSingleStep(singleStep * myMultiplier);
}

KxQDoubleSpinBox::KxQDoubleSpinBox(int precision, double minimum, double maximum, double singleStep,
                                   bool paramPlaceholderAllowed, QWidget *parent)
    : QDoubleSpinBox(parent), myPrecision(precision), myMultiplier(1), myDoubleValue(0),
      myIsUserEdit(false), myIsParamPlaceholderAllowed(paramPlaceholderAllowed)
{
  setLocale(QLocale::c());
  setObjectName(QStringLiteral("KxQDoubleSpinBox"));
  // The decimals go first: the range is rounded to the decimals set.
  setDecimals(precision);
  setRange(minimum, maximum);
  setSingleStep(singleStep);
  setWrapping(maximum < INT_MAX);
  setFrame(false);
  connect(this, SIGNAL(valueChanged(double)), this, SLOT(onValueChanged(double)));
  connect(lineEdit(), SIGNAL(textChanged(QString)), this, SLOT(onTextChanged(QString)));
  KxQDoubleSpinBoxValidator *validator =
      new KxQDoubleSpinBoxValidator(minimum, maximum, precision, paramPlaceholderAllowed, this);
  validator->setLocale(QLocale::c());
  lineEdit()->setValidator(validator);
}

KxQDoubleSpinBox::~KxQDoubleSpinBox() = default;

double KxQDoubleSpinBox::doubleValue()
{
  myDoubleValue = value() / myMultiplier;
  return myDoubleValue;
}

int KxQDoubleSpinBox::precision()
{
  return myPrecision;
}

void KxQDoubleSpinBox::moveCursorToEnd()
{
  lineEdit()->deselect();
  lineEdit()->end(false);
}

void KxQDoubleSpinBox::setEditText(QString text)
{
  lineEdit()->setText(text);
  myPlaceholderText = QAbstractSpinBox::text();
}

void KxQDoubleSpinBox::setDoubleValue(double d)
{
  myDoubleValue = d;
  setValue(KxQ::toDouble(KxQ::toDoubleString(myMultiplier * d, 'f', myPrecision), nullptr));
  emit doubleValueChanged(d, myIsUserEdit);
  myIsUserEdit = false;
}

void KxQDoubleSpinBox::onValueChanged(double) {}

void KxQDoubleSpinBox::onTextChanged(const QString &text)
{
  if (text.startsWith(QLatin1Char('$')))
    myPlaceholderText = text;
  else
    myPlaceholderText.clear();
}

bool KxQDoubleSpinBox::isEditEndKey(QEvent *event)
{
  if (event->type() != QEvent::KeyPress)
    return false;
  const int key = static_cast<QKeyEvent *>(event)->key();
  return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
         key == Qt::Key_Enter;
}

bool KxQDoubleSpinBox::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == lineEdit() && isEditEndKey(event))
    myIsUserEdit = true;
  return QDoubleSpinBox::eventFilter(watched, event);
}

QValidator::State KxQDoubleSpinBox::validate(QString &text, int &pos) const
{
  QValidator::State result = QDoubleSpinBox::validate(text, pos);
  bool ok = false;
  if (result == QValidator::Acceptable)
  {
    KxQ::toDouble(text, &ok);
    if (!ok)
      result = QValidator::Intermediate;
  }
  qDebug() << "KxQDoubleSpinBox::validate()" << text << "=" << int(result);
  return result;
}

double KxQDoubleSpinBox::valueFromText(const QString &text) const
{
  return KxQ::toDouble(text, nullptr);
}

QString KxQDoubleSpinBox::textFromValue(double value) const
{
  if (!myPlaceholderText.isEmpty())
    return myPlaceholderText;
  const QString formatted = KxQ::toDoubleString(value, 'f', myPrecision);
  // Keep what the user typed when it means the same number (2.50 for 2.5).
  const QString current = cleanText();
  if (formatted != current && !current.isEmpty() &&
      std::fabs(KxQ::toDouble(current, nullptr) - value) <= KxUtil::epsilon())
    return current;
  return formatted;
}
