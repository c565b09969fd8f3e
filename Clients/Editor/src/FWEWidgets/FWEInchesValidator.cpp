#include "FWEWidgets/FWEInchesValidator.h"

#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegExp>

FWEInchesValidator::FWEInchesValidator(QObject *parent, const char *name)
    : QValidator(parent), myInvalidCount(0)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString());
}

FWEInchesValidator::~FWEInchesValidator() = default;

QValidator::State FWEInchesValidator::validate(QString &input, int &pos) const
{
  Q_UNUSED(pos);
  static const QRegExp allowed(QStringLiteral("(\\d|\\.|\\/|\\'|\\\"|\\s|-)*"));
  static const QRegExp inchLast(QStringLiteral("(\\d|\\.|\\/|\\'|\\s|-)*\\\"(\\s)*"));
  const int points = input.count(QLatin1Char('.'));
  const int hyphens = input.count(QLatin1Char('-'));
  const int slashes = input.count(QLatin1Char('/'));
  const int feet = input.count(QLatin1Char('\''));
  const int inches = input.count(QLatin1Char('"'));
  QString message;
  if (!allowed.exactMatch(input))
    message = tr("Only digits and the following characters may be entered:\n\t'  \"  -  .  /");
  else if (points > 1)
    message = tr("Only one decimal point (.) may be entered.");
  else if (hyphens > 2)
    message = tr("At most two hyphens (-) may be entered.");
  else if (slashes > 1)
    message = tr("Only one forward slash (/) may be entered.");
  else if (feet > 1)
    message = tr("Only one foot symbol (') may be entered.");
  else if (inches > 1)
    message = tr("Only one inch symbol (\") may be entered.");
  else if (points == 1 && (slashes > 0 || hyphens == 2))
    message = tr("Either a decimal (.) or a fraction (/) may be entered, but not both.");
  else if (inches == 1 && !inchLast.exactMatch(input))
    message = tr("The inch symbol (\") must be at the end.");
  if (!message.isEmpty())
  {
    showInvalidInputMessage(message);
    return Invalid;
  }
  myInvalidCount = 0;
  bool ok = false;
  KxQ::fromLengthText(input, &ok);
  return ok ? Acceptable : Intermediate;
}

void FWEInchesValidator::fixup(QString &input) const
{
  Q_UNUSED(input);
}

void FWEInchesValidator::showInvalidInputMessage(const QString &message) const
{
  QApplication::beep();
  if (++myInvalidCount < 4)
    return;
  myInvalidCount = 0;
  QMessageBox box(QMessageBox::Information, KxQEnv::getIt()->appName(),
                  tr("%1\n\nExamples of valid input include:\n\t-2' 11-1/2\"\n\t2' 11.5\"\n\t"
                     "2.5'\n\t11\"\n")
                      .arg(message),
                  QMessageBox::Ok, FWEMainWindowServices::existingWindow());
  KxQ::showAsPlainText(&box);
  box.exec();
}
