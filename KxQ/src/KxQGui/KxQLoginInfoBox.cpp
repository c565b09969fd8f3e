#include "KxQGui/KxQLoginInfoBox.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQUserNameUserPrefs.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotServerUserPrefs.h"
#include "KxQRobot/KxQUserInfo.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace
{
const int DEFAULT_PORT = 7272;
const int NAME_MAX_LENGTH = 30;
const int SERVER_MAX_LENGTH = 255;

QLabel *caption(const QString &text, QWidget *parent)
{
  QLabel *label = new QLabel(text, parent);
  label->resize(label->sizeHint());
  return label;
}

QValidator *validator(const QString &pattern, QObject *parent)
{
  return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}
} // namespace

KxQLoginInfoBox::KxQLoginInfoBox(KxQUserNameUserPrefs *userNames, KxQRobotServerUserPrefs *servers,
                                 QWidget *parent, const char *name, Qt::WindowFlags flags,
                                 Qt::Alignment captionAlignment, int fieldFlags,
                                 bool isSingleServer)
    : QWidget(parent, flags), myUserNames(userNames), myServers(servers), myUserNameCombo(nullptr),
      myPasswordField(nullptr), myVerifyPasswordField(nullptr), myServerCombo(nullptr),
      myConnectButton(nullptr), myIsConnectable(false), myIsSingleServer(isSingleServer),
      myIsFocusOnShow(true)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(10);
  grid->setColumnStretch(1, 3);
  int row = 0;
  if (fieldFlags & USER_NAME_FIELD)
  {
    grid->addWidget(caption(tr("User Name:"), this), row, 0, captionAlignment);
    myUserNameCombo = new KxQComboBox(true, this, "UserNameCombo");
    myUserNameCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    myUserNameCombo->setValidator(validator(QStringLiteral("[\\w\\.]*"), myUserNameCombo));
    myUserNameCombo->lineEdit()->setMaxLength(NAME_MAX_LENGTH);
    connect(myUserNameCombo, SIGNAL(editTextChanged(QString)), this,
            SLOT(handleEditTextChanged(QString)));
    connect(myUserNameCombo, SIGNAL(editTextChanged(QString)), this,
            SIGNAL(userNameChanged(QString)));
    grid->addWidget(myUserNameCombo, row++, 1);
  }
  if (fieldFlags & PASSWORD_FIELD)
  {
    grid->addWidget(caption(tr("Password:"), this), row, 0, captionAlignment);
    myPasswordField = makePasswordField();
    grid->addWidget(myPasswordField, row++, 1);
  }
  if (fieldFlags & VERIFY_PASSWORD_FIELD)
  {
    grid->addWidget(caption(tr("Verify Password:"), this), row, 0, captionAlignment);
    myVerifyPasswordField = makePasswordField();
    grid->addWidget(myVerifyPasswordField, row++, 1);
  }
  if (fieldFlags & SERVER_FIELD)
  {
    grid->addWidget(caption(tr("Server Name/IP Address:"), this), row, 0, captionAlignment);
    myServerCombo = new KxQComboBox(true, this, "ServerCombo");
    myServerCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!isSingleServer)
      myServerCombo->setToolTip(tr("Separate multiple robots with commas"));
    connect(myServerCombo, SIGNAL(currentTextChanged(QString)), this,
            SLOT(handleEditTextChanged(QString)));
    myServerCombo->setValidator(validator(isSingleServer ? QStringLiteral("[\\w\\.\\-\\:]*")
                                                         : QStringLiteral("[\\w\\.\\-\\:\\,\\s]*"),
                                          myServerCombo));
    myServerCombo->lineEdit()->setMaxLength(SERVER_MAX_LENGTH);
    grid->addWidget(myServerCombo, row++, 1);
  }
  if (fieldFlags & CONNECT_BUTTON)
  {
    grid->setRowMinimumHeight(row++, 10);
    myConnectButton = new KxQPushButton(tr("&Connect"), this, "ConnectButton");
    connect(myConnectButton, SIGNAL(clicked()), this, SIGNAL(connectButtonClicked()));
    myConnectButton->setEnabled(myIsConnectable);
    grid->addWidget(myConnectButton, row++, 0, Qt::AlignHCenter);
  }
  grid->setRowStretch(row, 3);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  if (!myUserNames.isNull())
    fillUserNames(myUserNames.data());
  if (!myServers.isNull())
    fillServers(myServers.data());
  updateGeometry();
  setInitialFocus();
}

KxQLoginInfoBox::~KxQLoginInfoBox() = default;

KxQLineEdit *KxQLoginInfoBox::makePasswordField()
{
  KxQLineEdit *field = new KxQLineEdit(this, "PasswordLineEdit");
  field->setMinimumWidth(100);
  field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Passwords are never shown in clear, whatever the connection settings say.
  field->setEchoMode(QLineEdit::Password);
  field->setValidator(validator(QStringLiteral("[\\w\\.]*"), field));
  field->setMaxLength(NAME_MAX_LENGTH);
  connect(field, SIGNAL(returnPressed()), this, SIGNAL(connectButtonClicked()));
  return field;
}

QString KxQLoginInfoBox::userName()
{
  return myUserNameCombo != nullptr ? myUserNameCombo->currentText() : QString("");
}

QString KxQLoginInfoBox::password()
{
  return myPasswordField != nullptr ? myPasswordField->text() : QString("");
}

QString KxQLoginInfoBox::serverText()
{
  return myServerCombo != nullptr ? myServerCombo->currentText() : QString("");
}

int KxQLoginInfoBox::serverCount()
{
  if (myIsSingleServer)
    return 1;
  return KxQ::splitCommaList(serverText()).count();
}

QString KxQLoginInfoBox::serverEntry(int index, bool *isValid)
{
  if (myIsSingleServer)
  {
    *isValid = true;
    return serverText();
  }
  const QStringList entries = KxQ::splitCommaList(serverText());
  *isValid = index >= 0 && index < entries.count();
  return *isValid ? entries.at(index) : QString();
}

QString KxQLoginInfoBox::serverHostName(int index)
{
  bool isValid = false;
  const QString entry = serverEntry(index, &isValid);
  return isValid ? KxQRobotServerInfo::hostOfFullName(entry) : QString();
}

int KxQLoginInfoBox::serverPort(int index)
{
  bool isValid = false;
  const QString entry = serverEntry(index, &isValid);
  return isValid ? KxQRobotServerInfo::portOfFullName(entry) : DEFAULT_PORT;
}

bool KxQLoginInfoBox::isPasswordVerified()
{
  if (myPasswordField == nullptr || myVerifyPasswordField == nullptr)
    return false;
  const QString text = myPasswordField->text();
  return !text.isEmpty() && text == myVerifyPasswordField->text();
}

bool KxQLoginInfoBox::isConnectable()
{
  return myIsConnectable;
}

void KxQLoginInfoBox::fillUserNames(KxQStringHistoryUserPrefs *history)
{
  if (myUserNameCombo == nullptr)
    return;
  myUserNameCombo->clear();
  if (history == nullptr)
    return;
  myUserNameCombo->addItem(history->getCurrent());
  const QStringList names = history->getHistory();
  for (int i = names.count() - 1; i >= 0; --i)
    if (!names.at(i).isEmpty())
      myUserNameCombo->addItem(names.at(i));
  adjustComboWidth(myUserNameCombo);
}

void KxQLoginInfoBox::fillServers(KxQStringHistoryUserPrefs *history)
{
  if (myServerCombo == nullptr)
    return;
  myServerCombo->clear();
  if (history == nullptr)
    return;
  const QString current = history->getCurrent();
  if (!current.isEmpty())
    myServerCombo->addItem(current);
  for (const QString &server : history->getHistory())
    if (!server.isEmpty())
      myServerCombo->addItem(server);
  adjustComboWidth(myServerCombo);
}

void KxQLoginInfoBox::adjustComboWidth(QWidget *widget)
{
  if (widget == nullptr)
    return;
  widget->adjustSize();
  if (widget->minimumWidth() > 0)
    return;
  if (widget->width() < 130)
    widget->setMinimumWidth(widget->width() + 20);
  else
    widget->setMaximumWidth(150);
  widget->adjustSize();
}

void KxQLoginInfoBox::setServerText(const QString &text)
{
  if (myServerCombo == nullptr)
    return;
  if (myServerCombo->count() > 0)
  {
    const int index = myServerCombo->currentIndex() >= 0 ? myServerCombo->currentIndex() : 0;
    myServerCombo->setItemText(index, text);
    myServerCombo->setCurrentIndex(index);
    myServerCombo->setEditText(text);
  }
  else
    myServerCombo->addItem(text);
}

void KxQLoginInfoBox::setUserInfo(const KxQUserInfo *info)
{
  if (info != nullptr)
  {
    if (myUserNameCombo != nullptr)
    {
      if (myUserNameCombo->count() > 0)
        myUserNameCombo->setItemText(
            myUserNameCombo->currentIndex() >= 0 ? myUserNameCombo->currentIndex() : 0,
            info->userName());
      myUserNameCombo->setEditText(info->userName());
    }
    for (KxQLineEdit *field : {myPasswordField, myVerifyPasswordField})
      if (field != nullptr)
        field->setText(info->password());
    return;
  }
  for (KxQLineEdit *field : {myPasswordField, myVerifyPasswordField})
    if (field != nullptr)
      field->setText(QString(""));
}

void KxQLoginInfoBox::setConnectable(bool isConnectable)
{
  if (isConnectable == myIsConnectable)
    return;
  myIsConnectable = isConnectable;
  if (myConnectButton != nullptr)
    myConnectButton->setEnabled(isConnectable);
  emit connectableChanged(isConnectable);
}

void KxQLoginInfoBox::handleEditTextChanged(const QString &)
{
  setConnectable(myServerCombo == nullptr || !myServerCombo->currentText().isEmpty());
}

void KxQLoginInfoBox::setInitialFocus()
{
  if (myUserNameCombo != nullptr && myUserNameCombo->isVisibleTo(this) &&
      KxQ::isStringEmpty(myUserNameCombo->currentText()))
    myUserNameCombo->setFocus(Qt::OtherFocusReason);
  else if (myPasswordField != nullptr && myPasswordField->isVisibleTo(this))
    myPasswordField->setFocus(Qt::OtherFocusReason);
  else if (myServerCombo != nullptr && myServerCombo->isVisibleTo(this) &&
           myServerCombo->isEnabled())
    myServerCombo->setFocus(Qt::OtherFocusReason);
}

void KxQLoginInfoBox::showEvent(QShowEvent *event)
{
  QWidget::showEvent(event);
  if (myIsFocusOnShow)
  {
    myIsFocusOnShow = false;
    setInitialFocus();
  }
}

void KxQLoginInfoBox::clear()
{
  if (myUserNameCombo != nullptr)
    myUserNameCombo->clear();
  for (KxQLineEdit *field : {myPasswordField, myVerifyPasswordField})
    if (field != nullptr)
      field->clear();
  if (myServerCombo != nullptr)
    myServerCombo->clear();
  setConnectable(false);
}

void KxQLoginInfoBox::clearPassword()
{
  for (KxQLineEdit *field : {myPasswordField, myVerifyPasswordField})
    if (field != nullptr)
      field->clear();
}

void KxQLoginInfoBox::setFocusOnShow(bool b)
{
  myIsFocusOnShow = b;
}

void KxQLoginInfoBox::setRobotServerEnabled(bool isEnabled)
{
  if (myServerCombo != nullptr)
    myServerCombo->setEnabled(isEnabled);
}
