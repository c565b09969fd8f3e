#include "KxQGui/KxQUserPrefsBox.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQUserPrefs.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace
{
const char *UNIT = "KxQGui/KxQUserPrefsBox";
}

KxQUserPrefsBox::KxQUserPrefsBox(KxQUserPrefs *prefs, QWidget *parent, const char *name)
    : QWidget(parent), myUserPrefs(prefs)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  setMinimumSize(300, 200);
}

KxQUserPrefsBox::~KxQUserPrefsBox() = default;

KxQUserPrefs *KxQUserPrefsBox::userPrefs()
{
  return myUserPrefs;
}

void KxQUserPrefsBox::setUserPrefs(KxQUserPrefs *prefs)
{
  myUserPrefs = prefs;
}

void KxQUserPrefsBox::prepareToShow() {}

void KxQUserPrefsBox::savePrefs()
{
  KxQUserPrefs *target = targetPrefs();
  if (target == nullptr)
    return;
  target->setPrefs(myUserPrefs);
  target->saveState();
}

void KxQUserPrefsBox::resetPrefs()
{
  KxQUserPrefs *target = targetPrefs();
  if (myUserPrefs != nullptr && target != nullptr)
    myUserPrefs->setPrefs(target);
  setUserPrefs(myUserPrefs);
}

bool KxQUserPrefsBox::verifyInput(bool)
{
  return true;
}

bool KxQUserPrefsBox::verifyInput()
{
  return verifyInput(true);
}

void KxQUserPrefsBox::setLineEditInt(QLineEdit *lineEdit, int value)
{
  if (!KXQ_ASSERT(lineEdit != NULL, UNIT))
    return;
  lineEdit->setText(QString::number(value));
}

namespace
{
/// A line edit's number: 0 for no field or an empty text, and with the
/// assertion warning for a text that does not convert.
template <class T, class Convert>
T lineEditNumber(QLineEdit *lineEdit, Convert convert)
{
  if (!KXQ_ASSERT(lineEdit != NULL, UNIT))
    return 0;
  if (lineEdit->text().isEmpty())
    return 0;
  bool ok = false;
  const T value = convert(lineEdit->text(), &ok);
  return KXQ_ASSERT(ok, UNIT) ? value : 0;
}
} // namespace

int KxQUserPrefsBox::lineEditInt(QLineEdit *lineEdit)
{
  return lineEditNumber<int>(lineEdit, [](const QString &t, bool *ok) { return t.toInt(ok); });
}

void KxQUserPrefsBox::setLineEditDouble(QLineEdit *lineEdit, double value)
{
  if (!KXQ_ASSERT(lineEdit != NULL, UNIT))
    return;
  lineEdit->setText(QString::number(value, 'g', 6));
}

double KxQUserPrefsBox::lineEditDouble(QLineEdit *lineEdit)
{
  return lineEditNumber<double>(lineEdit,
                                [](const QString &t, bool *ok) { return t.toDouble(ok); });
}
