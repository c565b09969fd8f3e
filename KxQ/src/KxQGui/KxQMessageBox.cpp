#include "KxQGui/KxQMessageBox.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQGui/KxQShowDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QTimer>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQGui/KxQMessageBox";
const int CLOSE_DELAY_MSEC = 2500;
/// A key without its modifier bits.
const int KEY_MASK = 0x01ffffff;

bool isButtonIndex(int button)
{
  return button >= 0 && button < KxQMessageBox::MAX_BUTTON_COUNT;
}
} // namespace

KxQMessageBox::KxQMessageBox(bool hasCheckBox, QWidget *parent, const char *name,
                             Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  init(hasCheckBox);
}

KxQMessageBox::KxQMessageBox(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : KxQMessageBox(false, parent, name, flags)
{
}

KxQMessageBox::~KxQMessageBox() = default;

void KxQMessageBox::init(bool hasCheckBox)
{
  myDoNotShowCheckBox = nullptr;
  myIcon = 0;
  myDefaultButton = -1;
  myEscapeButton = -1;
  myIsAutoClose = true;
  myIsCloseRequested = false;
  myCloseTimer = nullptr;
  for (KxQPushButton *&button : myButtons)
    button = nullptr;
  setModal(false);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

  QGridLayout *grid = new QGridLayout(this);
  grid->setSpacing(6);
  grid->setSizeConstraint(QLayout::SetNoConstraint);
  grid->setRowMinimumHeight(0, 8);
  myIconLabel = new KxQLabel(this);
  grid->addWidget(myIconLabel, 1, 0, Qt::AlignTop | Qt::AlignHCenter);
  myLabel = new KxQLabel(this);
  myLabel->setObjectName(QStringLiteral("messageLabel"));
  Qt::Alignment alignment = myLabel->alignment();
  alignment &= ~(Qt::AlignHCenter | Qt::AlignBottom | Qt::AlignVCenter);
  myLabel->setAlignment(alignment | Qt::AlignTop);
  myLabel->setWordWrap(true);
  myLabel->setToolTip(
      tr("Press %1 to copy text to the clipboard.")
          .arg(QKeySequence(QKeySequence::Copy).toString(QKeySequence::PortableText)));
  grid->addWidget(myLabel, 1, 1, Qt::AlignTop);
  grid->setColumnStretch(1, 3);
  grid->setRowMinimumHeight(2, 8);
  int buttonRow = 3;
  if (hasCheckBox)
  {
    myDoNotShowCheckBox = new KxQCheckBox(tr("Do not show this message again"), this);
    myDoNotShowCheckBox->setChecked(false);
    grid->addWidget(myDoNotShowCheckBox, 3, 0, 1, 2);
    grid->setRowMinimumHeight(4, 8);
    buttonRow = 5;
  }
  grid->setRowStretch(buttonRow - 1, 3);

  QWidget *buttonRowWidget = new QWidget(this);
  QHBoxLayout *rowLayout = new QHBoxLayout(buttonRowWidget);
  rowLayout->setSpacing(0);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->addStretch(1);
  myButtonBar = new KxQPushButtonBar(buttonRowWidget, nullptr, true, false);
  rowLayout->addWidget(myButtonBar);
  rowLayout->addStretch(1);
  grid->addWidget(buttonRowWidget, buttonRow, 0, 1, 2);
}

void KxQMessageBox::flashMainWindow()
{
  QWidget *main = KxQApplication::getMainWidget();
  if (QApplication::activeWindow() == nullptr && main != nullptr)
    QApplication::alert(main, 0);
}

void KxQMessageBox::stopFlashMainWindow()
{
  QWidget *main = KxQApplication::getMainWidget();
  // An alert of one millisecond replaces the lasting one and ends at once.
  if (QApplication::activeWindow() == nullptr && main != nullptr)
    QApplication::alert(main, 1);
}

// The standard buttons' own catalogue: the same words in every language.
QString KxQMessageBox::yesText()
{
  return QCoreApplication::translate("QPlatformTheme", "&Yes");
}

QString KxQMessageBox::noText()
{
  return QCoreApplication::translate("QPlatformTheme", "&No");
}

KxQMessageBox::YesNoButtons KxQMessageBox::addYesNoButtons(QMessageBox &box)
{
  return {box.addButton(QMessageBox::Yes), box.addButton(QMessageBox::No)};
}

bool KxQMessageBox::isAutoClose()
{
  return myIsAutoClose;
}

void KxQMessageBox::setAutoClose(bool isAutoClose)
{
  myIsAutoClose = isAutoClose;
}

void KxQMessageBox::startClose()
{
  if (myCloseTimer == nullptr)
  {
    myCloseTimer = new QTimer(this);
    connect(myCloseTimer, SIGNAL(timeout()), this, SLOT(handleCloseTimeout()));
  }
  myIsCloseRequested = true;
  myCloseTimer->setSingleShot(true);
  myCloseTimer->start(CLOSE_DELAY_MSEC);
  setButtonsEnabled(false);
}

void KxQMessageBox::handleCloseTimeout()
{
  setCursor(Qt::ArrowCursor);
  close();
}

void KxQMessageBox::show()
{
  myIsCloseRequested = false;
  if (myCloseTimer != nullptr)
    myCloseTimer->stop();
  KxQ::showDialog(this);
}

bool KxQMessageBox::close()
{
  myIsCloseRequested = true;
  return QDialog::close();
}

QString KxQMessageBox::text()
{
  if (!KXQ_ASSERT(myLabel != NULL, UNIT))
    return QString();
  return myLabel->text();
}

void KxQMessageBox::setText(const QString &text)
{
  if (!KXQ_ASSERT(myLabel != NULL, UNIT))
    return;
  myLabel->setText(text);
  if (myLabel->minimumHeight() < myLabel->height())
    myLabel->setMinimumHeight(myLabel->height());
  updateGeometry();
  adjustSize();
}

void KxQMessageBox::setTextFormat(Qt::TextFormat format)
{
  if (KXQ_ASSERT(myLabel != NULL, UNIT))
    myLabel->setTextFormat(format);
}

int KxQMessageBox::icon()
{
  return myIcon;
}

void KxQMessageBox::setIcon(int icon)
{
  myIcon = icon;
  myIconPixmap = QMessageBox::standardIcon(QMessageBox::Icon(icon));
  myIconLabel->setPixmap(myIconPixmap);
}

void KxQMessageBox::setIconPixmap(const QPixmap &pixmap)
{
  myIcon = 0;
  myIconPixmap = pixmap;
  myIconLabel->setPixmap(myIconPixmap);
}

KxQPushButton *KxQMessageBox::button(int button) const
{
  return button >= 0 && button < MAX_BUTTON_COUNT ? myButtons[button] : nullptr;
}

void KxQMessageBox::setDefaultButton(int button)
{
  myDefaultButton = button;
  for (int i = 0; i < MAX_BUTTON_COUNT; ++i)
  {
    if (myButtons[i] == nullptr)
      continue;
    const bool isDefault = i == button;
    myButtons[i]->setDefault(isDefault);
    if (isDefault)
      myButtons[i]->setFocus(Qt::OtherFocusReason);
  }
}

void KxQMessageBox::setEscapeButton(int button)
{
  myEscapeButton = button;
}

QString KxQMessageBox::buttonText(int button)
{
  if (!KXQ_ASSERT_TEXT((button >= 0) && (button < MAX_BUTTON_COUNT),
                       "(button >= 0) && (button < MAX_BUTTON_COUNT)", UNIT))
    return QString();
  return myButtons[button] != nullptr ? myButtons[button]->text() : QString();
}

void KxQMessageBox::setButtonText(int button, const QString &text)
{
  if (!KXQ_ASSERT_TEXT((button >= 0) && (button < MAX_BUTTON_COUNT),
                       "(button >= 0) && (button < MAX_BUTTON_COUNT)", UNIT))
    return;
  if (!KXQ_ASSERT(myButtonBar != NULL, UNIT))
    return;
  if (text.isEmpty())
    return;
  // Buttons keep their numbered order: missing ones before it come first.
  for (int i = 0; i <= button; ++i)
  {
    if (myButtons[i] != nullptr)
      continue;
    myButtons[i] = new KxQPushButton(myButtonBar);
    connect(myButtons[i], SIGNAL(clicked()), this, SLOT(handleButtonClicked()));
  }
  myButtons[button]->setText(text);
}

void KxQMessageBox::setButtonsEnabled(bool isEnabled)
{
  for (KxQPushButton *button : myButtons)
    if (button != nullptr)
      button->setEnabled(isEnabled);
  setCursor(isEnabled ? Qt::ArrowCursor : Qt::WaitCursor);
}

void KxQMessageBox::setDoNotShowText(const QString &text)
{
  if (KXQ_ASSERT(myDoNotShowCheckBox != NULL, UNIT))
    myDoNotShowCheckBox->setText(text);
}

void KxQMessageBox::handleButtonClicked()
{
  int index = 0;
  for (int i = 0; i < MAX_BUTTON_COUNT; ++i)
    if (myButtons[i] != nullptr && myButtons[i] == sender())
      index = i;
  emit buttonClicked(index);
  if (myIsAutoClose)
    done(index);
  else
  {
    // The owner closes the box once the click has been dealt with.
    setResult(index);
    setButtonsEnabled(false);
  }
}

void KxQMessageBox::keyPressEvent(QKeyEvent *event)
{
  if (event->key() == Qt::Key_Escape && myEscapeButton >= 0 && myEscapeButton < MAX_BUTTON_COUNT)
  {
    if (myButtons[myEscapeButton] != nullptr)
      myButtons[myEscapeButton]->animateClick(100);
    event->accept();
    return;
  }
  // A button's mnemonic works without Alt.
  if (!(event->modifiers() & Qt::AltModifier))
  {
    const int key = event->key() & KEY_MASK;
    for (KxQPushButton *button : myButtons)
    {
      if (button == nullptr || button->shortcut().isEmpty())
        continue;
      const int shortcutKey = button->shortcut()[0] & KEY_MASK;
      if (key != 0 && shortcutKey != 0 && key == shortcutKey)
      {
        button->animateClick(100);
        event->accept();
        return;
      }
    }
  }
  if (event->matches(QKeySequence::Copy))
    copyTextToClipboard();
  QDialog::keyPressEvent(event);
}

void KxQMessageBox::copyTextToClipboard()
{
  if (KxQ::isStringEmpty(text()))
  {
    QApplication::beep();
    return;
  }
  if (QClipboard *clipboard = QApplication::clipboard())
    clipboard->setText(myLabel->text(), QClipboard::Clipboard);
}

void KxQMessageBox::closeEvent(QCloseEvent *event)
{
  if (!myIsAutoClose && !myIsCloseRequested)
  {
    if (isButtonIndex(myEscapeButton))
    {
      qDebug("KxQMessageBox::closeEvent() auto close is off, about to emit clicked(%i)",
             myEscapeButton);
      emit buttonClicked(myEscapeButton);
      setResult(myEscapeButton);
      setButtonsEnabled(false);
      event->accept();
      return;
    }
    qDebug("KxQMessageBox::closeEvent() auto close is off, but no escape button specified");
  }
  emit aboutToClose();
  // The window's close answers as the escape button does; a plain reject
  // would read as the first button.
  if (myIsAutoClose && isButtonIndex(myEscapeButton) && isVisible())
  {
    done(myEscapeButton);
    event->accept();
    return;
  }
  QDialog::closeEvent(event);
}

void KxQMessageBox::showEvent(QShowEvent *event)
{
  setButtonsEnabled(true);
  adjustSize();
  if (myButtonBar != nullptr)
    setMinimumWidth(myButtonBar->width() + 20);
  QDialog::showEvent(event);
}
