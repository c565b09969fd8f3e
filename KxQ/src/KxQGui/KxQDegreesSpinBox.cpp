#include "KxQGui/KxQDegreesSpinBox.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQDegreesValidator.h"
#include "KxQGui/KxQDoubleSpinBox.h"

#include "base/KxMath.h"

#include <QLineEdit>

KxQDegreesSpinBox::KxQDegreesSpinBox(QWidget *parent, const char *name, int decimals)
    : QDoubleSpinBox(parent), myDegrees(0), myIsUserEdit(false)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setLocale(QLocale::c());
  setMinimum(-179.9);
  setMaximum(180);
  setWrapping(true);
  setSingleStep(1);
  setDecimals(decimals);
  setKeyboardTracking(false);
  if (lineEdit() != nullptr)
  {
    KxQDegreesValidator *validator = new KxQDegreesValidator(-179.9, 360, decimals, this);
    validator->setLocale(QLocale::c());
    lineEdit()->setValidator(validator);
  }
  setSuffix(tr("%1").arg(QChar(0x00B0)));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, SIGNAL(valueChanged(double)), this, SLOT(handleValueChanged(double)));
}

KxQDegreesSpinBox::~KxQDegreesSpinBox() = default;

double KxQDegreesSpinBox::degrees()
{
  myDegrees = value();
  return myDegrees;
}

void KxQDegreesSpinBox::setDegrees(double d)
{
  if (d == myDegrees)
    return;
  if (d < minimum() || d > maximum())
    d = KxMath::wrapDegrees(d);
  myDegrees = d;
  setValue(d);
  emit degreesChanged(myDegrees, myIsUserEdit);
  myIsUserEdit = false;
}

void KxQDegreesSpinBox::handleValueChanged(double value)
{
  setDegrees(value);
}

bool KxQDegreesSpinBox::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == lineEdit() && KxQDoubleSpinBox::isEditEndKey(event))
    myIsUserEdit = true;
  return QDoubleSpinBox::eventFilter(watched, event);
}

QValidator::State KxQDegreesSpinBox::validate(QString &text, int &pos) const
{
  return QDoubleSpinBox::validate(text, pos);
}

QString KxQDegreesSpinBox::withoutAffixes(const QString &text) const
{
  QString rest = text;
  if (!suffix().isEmpty())
    rest.remove(suffix());
  if (!prefix().isEmpty())
    rest.remove(prefix());
  return rest;
}

void KxQDegreesSpinBox::fixup(QString &text) const
{
  bool ok = false;
  double x = KxQ::toDouble(withoutAffixes(text), &ok);
  if (!ok)
    return;
  if (x > maximum() || x < minimum())
    x = KxMath::wrapDegrees(x);
  text = prefix() + QStringLiteral("%1").arg(KxQ::toDoubleString(x, 'f', 1), 5) + suffix();
}

void KxQDegreesSpinBox::stepBy(int steps)
{
  myIsUserEdit = false;
  QDoubleSpinBox::stepBy(steps);
}

double KxQDegreesSpinBox::valueFromText(const QString &text) const
{
  return KxQ::toDouble(withoutAffixes(text), nullptr);
}

QString KxQDegreesSpinBox::textFromValue(double value) const
{
  return KxQ::toDoubleString(value, 'f', 1);
}
