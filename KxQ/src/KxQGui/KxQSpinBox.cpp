#include "KxQGui/KxQSpinBox.h"

#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQIntValidator.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <climits>

namespace
{
const char *UNIT = "KxQGui/KxQSpinBox";
} // namespace

KxQSpinBox::KxQSpinBox(int minimum, int maximum, int singleStep, QWidget *parent, const char *name,
                       bool option)
    : QSpinBox(parent), myOption(option), myIsEditing(false), myIsParamPlaceholderAllowed(false)
{
  init(minimum, maximum, singleStep, name);
}

KxQSpinBox::KxQSpinBox(int minimum, int maximum, int singleStep, bool paramPlaceholderAllowed,
                       QWidget *parent, const char *name)
    : QSpinBox(parent), myOption(false), myIsEditing(false),
      myIsParamPlaceholderAllowed(paramPlaceholderAllowed)
{
  init(minimum, maximum, singleStep, name);
  setFrame(false);
  setWrapping(maximum < INT_MAX);
  connect(this, SIGNAL(valueChanged(int)), this, SLOT(onValueChanged(int)));
  connect(lineEdit(), SIGNAL(textChanged(QString)), this, SLOT(onTextChanged(QString)));
  lineEdit()->setValidator(new KxQIntValidator(minimum, maximum, paramPlaceholderAllowed, this));
}

KxQSpinBox::~KxQSpinBox() = default;

void KxQSpinBox::init(int minimum, int maximum, int singleStep, const char *name)
{
  setMinimum(minimum);
  setMaximum(maximum);
  setSingleStep(singleStep);
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString(""));
  lineEdit()->installEventFilter(this);
}

void KxQSpinBox::moveCursorToEnd()
{
  lineEdit()->deselect();
  lineEdit()->end(false);
}

bool KxQSpinBox::isEditing()
{
  return myIsEditing;
}

void KxQSpinBox::setEditing(bool isEditing)
{
  myIsEditing = isEditing;
}

int KxQSpinBox::cursorPosition()
{
  return lineEdit() != nullptr ? lineEdit()->cursorPosition() : -1;
}

void KxQSpinBox::setCursorPosition(int pos)
{
  if (lineEdit() == nullptr)
    return;
  lineEdit()->setCursorPosition(pos < 0 ? lineEdit()->text().size() : pos);
}

int KxQSpinBox::textLength()
{
  return lineEdit() != nullptr ? lineEdit()->text().size() : 0;
}

void KxQSpinBox::setEditText(QString text)
{
  lineEdit()->setText(text);
  myPlaceholderText = QAbstractSpinBox::text();
}

void KxQSpinBox::onValueChanged(int) {}

void KxQSpinBox::onTextChanged(const QString &text)
{
  if (text.startsWith(QLatin1Char('$')))
    myPlaceholderText = text;
  else
    myPlaceholderText.clear();
}

bool KxQSpinBox::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == lineEdit() && event->type() == QEvent::FocusOut)
  {
    if (lineEdit()->isModified())
      interpretText();
    lineEdit()->setModified(false);
  }
  return QSpinBox::eventFilter(watched, event);
}

void KxQSpinBox::keyPressEvent(QKeyEvent *evt)
{
  if (!KXQ_ASSERT(evt != NULL, UNIT))
    return;
  switch (evt->key())
  {
  case Qt::Key_Escape:
    myIsEditing = false;
    break;
  case Qt::Key_Up:
  case Qt::Key_Down:
    break;
  default:
    if (!evt->matches(QKeySequence::Copy) && !evt->matches(QKeySequence::Find) &&
        !evt->matches(QKeySequence::FindNext) && !evt->matches(QKeySequence::FindPrevious))
      myIsEditing = true;
    break;
  }
  QSpinBox::keyPressEvent(evt);
}

void KxQSpinBox::focusOutEvent(QFocusEvent *event)
{
  if (lineEdit()->isModified())
    interpretText();
  QSpinBox::focusOutEvent(event);
}

void KxQSpinBox::stepBy(int steps)
{
  const int n = KxQConfigArg::paramPlaceholderNumber(myPlaceholderText);
  if (n >= 1 && n <= 9)
  {
    if (steps > 0 && n < 9)
    {
      setEditText(KxQConfigArg::paramPlaceholder(n + 1));
      return;
    }
    if (steps < 0 && n > 1)
    {
      setEditText(KxQConfigArg::paramPlaceholder(n - 1));
      return;
    }
  }
  QSpinBox::stepBy(steps);
}

QAbstractSpinBox::StepEnabled KxQSpinBox::stepEnabled() const
{
  if (myPlaceholderText.isEmpty())
    return QSpinBox::stepEnabled();
  const int n = KxQConfigArg::paramPlaceholderNumber(myPlaceholderText);
  if (n <= 0)
    return StepNone;
  if (n == 1)
    return StepUpEnabled;
  if (n == 9)
    return StepDownEnabled;
  return StepUpEnabled | StepDownEnabled;
}

QString KxQSpinBox::textFromValue(int value) const
{
  return myPlaceholderText.isEmpty() ? QSpinBox::textFromValue(value) : myPlaceholderText;
}

int KxQSpinBox::valueFromText(const QString &text) const
{
  return QSpinBox::valueFromText(text);
}
