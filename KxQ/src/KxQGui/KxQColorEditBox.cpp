#include "KxQGui/KxQColorEditBox.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQPushButton.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegExp>
#include <QRegExpValidator>

namespace
{
const char *UNIT = "KxQGui/KxQColorEditBox";

// C-style base detection: "0x" is hexadecimal, a leading 0 octal.
bool parseColor(const QString &text, QColor *color)
{
  bool ok = false;
  const uint value = text.toUInt(&ok, 0);
  if (ok)
    *color = QColor::fromRgb(QRgb(value) | 0xff000000u);
  return ok;
}
} // namespace

KxQColorEditBox::KxQColorEditBox(const QColor &color, QWidget *parent, const char *name,
                                 int charWidth, bool isCellEditor)
    : QWidget(parent), myColor(color), mySwatch(30, 12), myIsUpdating(false)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  if (isCellEditor)
  {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);
  }
  QHBoxLayout *layout = new QHBoxLayout(this);
  layout->setSpacing(1);
  layout->setContentsMargins(0, 0, 0, 0);
  myLineEdit = new KxQLineEdit(QString(""), this, nullptr, charWidth);
  layout->addWidget(myLineEdit);
  myLineEdit->setValidator(
      new QRegExpValidator(QRegExp(QStringLiteral("0x[\\d|A-F|a-f]{1,6}$")), myLineEdit));
  myLineEdit->installEventFilter(this);
  myColorButton = new KxQPushButton(tr(" "), this, nullptr, isCellEditor);
  myColorButton->setFixedWidth(50);
  myColorButton->setToolTip(tr("Select color"));
  myColorButton->installEventFilter(this);
  layout->addWidget(myColorButton);
  applyColor(color, true);
  connect(myColorButton, SIGNAL(clicked()), this, SLOT(handleChooseButtonClicked()));
  connect(myLineEdit, SIGNAL(textChanged(QString)), this, SLOT(handleTextChanged(QString)));
  setFocusProxy(myColorButton);
}

KxQColorEditBox::~KxQColorEditBox() = default;

QString KxQColorEditBox::colorToText(const QColor &color)
{
  return QStringLiteral("0x") +
         QString::asprintf("%02X%02X%02X", color.red(), color.green(), color.blue());
}

QColor KxQColorEditBox::color()
{
  if (!KXQ_ASSERT(myLineEdit != NULL, UNIT))
    return myColor;
  QColor parsed;
  const bool ok = parseColor(myLineEdit->text(), &parsed);
  if (!KXQ_ASSERT(ok, UNIT))
    return myColor;
  return parsed;
}

QString KxQColorEditBox::text()
{
  if (!KXQ_ASSERT(myLineEdit != NULL, UNIT))
    return QString();
  return myLineEdit->text();
}

void KxQColorEditBox::setColor(const QColor &color)
{
  applyColor(color, false);
}

void KxQColorEditBox::applyColor(const QColor &color, bool isForced)
{
  if (color == myColor && !isForced)
    return;
  myColor = color;
  mySwatch.fill(color);
  myIsUpdating = true;
  QColor shown;
  if (!parseColor(myLineEdit->text(), &shown) || shown != color)
    myLineEdit->setText(colorToText(color));
  QPalette palette = myColorButton->palette();
  palette.setBrush(QPalette::Window, QBrush(color));
  palette.setBrush(QPalette::Button, QBrush(color));
  myColorButton->setPalette(palette);
  myColorButton->setPixmapIcon(mySwatch);
  myIsUpdating = false;
  emit colorChanged(color.rgb());
}

void KxQColorEditBox::setRgb(QRgb rgb)
{
  setColor(QColor::fromRgb(rgb | 0xff000000u));
}

void KxQColorEditBox::handleTextChanged(QString text)
{
  if (myIsUpdating)
    return;
  QColor parsed;
  if (parseColor(text, &parsed))
    setColor(parsed);
}

void KxQColorEditBox::handleChooseButtonClicked()
{
  if (!KXQ_ASSERT(myLineEdit != NULL, UNIT))
    return;
  const QColor chosen =
      QColorDialog::getColor(myColor, this, QString(), QColorDialog::ShowAlphaChannel);
  if (chosen.isValid())
    setRgb(chosen.rgb());
}

bool KxQColorEditBox::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() == QEvent::KeyPress)
  {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (watched == myColorButton && key == Qt::Key_Left && myColorButton->hasFocus())
    {
      myLineEdit->setFocus(Qt::OtherFocusReason);
      return true;
    }
    if (watched == myLineEdit && key == Qt::Key_Right && myLineEdit->hasFocus() &&
        myLineEdit->cursorPosition() >= myLineEdit->text().length() - 1)
    {
      myColorButton->setFocus(Qt::OtherFocusReason);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void KxQColorEditBox::keyPressEvent(QKeyEvent *event)
{
  if (event->key() == Qt::Key_Left && myLineEdit->hasFocus() && myLineEdit->cursorPosition() == 0)
  {
    event->ignore();
    return;
  }
  QWidget::keyPressEvent(event);
}
