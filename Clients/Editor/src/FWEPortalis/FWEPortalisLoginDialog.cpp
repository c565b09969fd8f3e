#include "FWEPortalis/FWEPortalisLoginDialog.h"

#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQLoginInfoBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FWEPortalisLoginDialog::FWEPortalisLoginDialog(const QString &title, const QString &server,
                                               KxQUserNameUserPrefs *userNames, QWidget *parent)
    : QDialog(parent)
{
  setObjectName(QStringLiteral("portalisLoginDialog"));
  setWindowTitle(title);
  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->addSpacing(6);
  QLabel *label = new QLabel(
      tr("Portalis on server %1 requires a username and password to connect.").arg(server), this);
  KxQ::showAsPlainText(label);
  label->setWordWrap(true);
  layout->addWidget(label);
  layout->addSpacing(6);
  myLoginInfoBox = new KxQLoginInfoBox(
      userNames, nullptr, this, "portalisLoginInfo", Qt::WindowFlags(), Qt::AlignLeft,
      KxQLoginInfoBox::USER_NAME_FIELD | KxQLoginInfoBox::PASSWORD_FIELD, true);
  layout->addWidget(myLoginInfoBox);
  layout->addSpacing(6);
  QDialogButtonBox *buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  myOkButton = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(myLoginInfoBox, &KxQLoginInfoBox::userNameChanged, this,
          &FWEPortalisLoginDialog::handleUserNameChanged);
  handleUserNameChanged(myLoginInfoBox->userName());
}

FWEPortalisLoginDialog::~FWEPortalisLoginDialog() = default;

QString FWEPortalisLoginDialog::userName() const
{
  return myLoginInfoBox->userName();
}

QString FWEPortalisLoginDialog::password() const
{
  return myLoginInfoBox->password();
}

void FWEPortalisLoginDialog::handleUserNameChanged(const QString &userName)
{
  myOkButton->setEnabled(!userName.isEmpty());
}
