#include "KxQGui/KxQUserPrefsSingleDialog.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQGui/KxQUserPrefsBox.h"

#include <QBoxLayout>

namespace
{
const char *UNIT = "KxQGui/KxQUserPrefsSingleDialog";
}

KxQUserPrefsSingleDialog::KxQUserPrefsSingleDialog(const QString &caption, QWidget *parent,
                                                   const char *name, bool isModal,
                                                   Qt::WindowFlags flags)
    : QDialog(parent, flags), myLayout(nullptr), myPrefsBox(nullptr)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name)
                                : QStringLiteral("KxQUserPrefsSingleDialog"));
  setModal(isModal);
  setWindowTitle(caption);
  setSizeGripEnabled(false);
  myLayout = new QVBoxLayout(this);
  myLayout->setContentsMargins(10, 10, 10, 10);
  QWidget *row = new QWidget(this);
  QHBoxLayout *rowLayout = new QHBoxLayout(row);
  rowLayout->setSpacing(0);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->addStretch();
  KxQPushButtonBar *bar = new KxQPushButtonBar(row, nullptr, true);
  rowLayout->addWidget(bar);
  KxQPushButton *ok = new KxQPushButton(tr("&OK"), bar);
  ok->setDefault(true);
  connect(ok, SIGNAL(clicked()), this, SLOT(accept()));
  KxQPushButton *cancel = new KxQPushButton(tr("&Cancel"), bar);
  connect(cancel, SIGNAL(clicked()), this, SLOT(reject()));
  myLayout->addWidget(row);
  adjustSize();
}

KxQUserPrefsSingleDialog::~KxQUserPrefsSingleDialog() = default;

bool KxQUserPrefsSingleDialog::addPrefsBox(KxQUserPrefsBox *box)
{
  if (!KXQ_ASSERT((myLayout != NULL) && (myPrefsBox == NULL) && (box != NULL), UNIT))
    return false;
  myPrefsBox = box;
  myLayout->insertWidget(0, box);
  adjustSize();
  return true;
}

void KxQUserPrefsSingleDialog::accept()
{
  if (myPrefsBox != nullptr)
  {
    if (!myPrefsBox->verifyInput(true))
      return;
    myPrefsBox->savePrefs();
  }
  QDialog::accept();
}

void KxQUserPrefsSingleDialog::reject()
{
  if (myPrefsBox != nullptr)
    myPrefsBox->resetPrefs();
  QDialog::reject();
}
