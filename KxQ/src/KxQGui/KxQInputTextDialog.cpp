#include "KxQGui/KxQInputTextDialog.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"

#include <QBoxLayout>

KxQInputTextDialog::KxQInputTextDialog(const QString &caption, const QString &label,
                                       QLineEdit::EchoMode mode, const QString &text,
                                       bool isSideBySide, bool isTextRequired, int maxLength,
                                       QWidget *parent, const char *name)
    : QDialog(parent)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString());
  setWindowTitle(caption);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setSizeGripEnabled(true);
  setMinimumWidth(200);

  QVBoxLayout *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QWidget *inner = new QWidget(this);
  QBoxLayout *innerLayout =
      new QBoxLayout(isSideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, inner);
  innerLayout->setSpacing(8);
  innerLayout->setContentsMargins(10, 10, 10, 10);
  outer->addWidget(inner);

  myLabel = new KxQLabel(label, inner);
  innerLayout->addWidget(myLabel);
  myLineEdit = new KxQLineEdit(text, inner);
  myLineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (maxLength > 0)
    myLineEdit->setMaxLength(maxLength);
  myLineEdit->setEchoMode(mode);
  innerLayout->addWidget(myLineEdit, 3);

  KxQPushButtonBar *bar = new KxQPushButtonBar(this, nullptr, true);
  outer->addWidget(bar);
  myOkButton = new KxQPushButton(tr("&OK"), bar, "okBtn");
  myOkButton->setDefault(true);
  connect(myOkButton, SIGNAL(clicked()), this, SLOT(accept()));
  myCancelButton = new KxQPushButton(tr("&Cancel"), bar, "cancelBtn");
  connect(myCancelButton, SIGNAL(clicked()), this, SLOT(reject()));

  adjustSize();

  if (isTextRequired)
  {
    connect(myLineEdit, SIGNAL(textChanged(const QString &)), this,
            SLOT(handleTextChanged(const QString &)));
    myOkButton->setEnabled(!KxQ::isStringEmpty(text));
  }
}

KxQInputTextDialog::~KxQInputTextDialog() = default;

void KxQInputTextDialog::handleTextChanged(const QString &text)
{
  myOkButton->setEnabled(!KxQ::isStringEmpty(text));
}

QString KxQInputTextDialog::getText(const QString &caption, const QString &label, bool *ok,
                                    QWidget *parent, const char *name, QLineEdit::EchoMode mode,
                                    const QString &text, bool isSideBySide, bool isTextRequired,
                                    int maxLength)
{
  KxQInputTextDialog *dialog = new KxQInputTextDialog(caption, label, mode, text, isSideBySide,
                                                      isTextRequired, maxLength, parent, name);
  int answer = QDialog::Rejected;
  // A dialog made over a window goes with it, even while it is up.
  const bool isAlive = KxQModalGuard::exec(dialog, dialog, &answer);
  const bool isAccepted = isAlive && answer == QDialog::Accepted;
  if (ok != nullptr)
    *ok = isAccepted;
  QString result = isAccepted ? dialog->myLineEdit->text() : QString();
  if (isAlive)
    dialog->deleteLater();
  return result;
}
