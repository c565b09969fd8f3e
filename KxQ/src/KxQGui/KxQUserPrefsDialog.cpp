#include "KxQGui/KxQUserPrefsDialog.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQUserNameUserPrefs.h"
#include "KxQGui/KxQClientRobotPrefsBox.h"
#include "KxQGui/KxQJoystickPrefsBox.h"
#include "KxQGui/KxQLocationPrefsBox.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQGui/KxQRobotCommanderPrefsBox.h"
#include "KxQGui/KxQUserPrefsBox.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommanderUserPrefs.h"
#include "KxQRobot/KxQRobotServerUserPrefs.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTabWidget>

namespace
{
const char *UNIT = "KxQGui/KxQUserPrefsDialog";

/// The preferences object takes the values of a fresh default one.
void resetToDefaults(KxQUserPrefs *prefs)
{
  if (prefs == nullptr)
    return;
  KxQUserPrefs *defaults = prefs->createDefault();
  if (defaults == nullptr)
    return;
  prefs->setPrefs(defaults);
  defaults->deleteLater();
}
} // namespace

KxQUserPrefsDialog::KxQUserPrefsDialog(const QString &caption, QWidget *parent, const char *name,
                                       bool isModal, Qt::WindowFlags flags, int pageFlags,
                                       bool isAdjustWidth, bool isShowAdvanced)
    : QDialog(parent, flags), myHasClientPages(false), myIsReadOnly(false), myTabWidget(nullptr),
      myCurrentPage(nullptr), myIsShowAdvanced(isShowAdvanced)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("KxQUserPrefsDialog"));
  setModal(isModal);
  setWindowTitle(caption);

  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(10);
  myTabWidget = new QTabWidget(this);
  layout->addWidget(myTabWidget);
  KxQPushButtonBar *bar = new KxQPushButtonBar(this, nullptr, true);
  layout->addWidget(bar);
  myOkButton = new KxQPushButton(tr("OK"), bar);
  connect(myOkButton, SIGNAL(clicked()), this, SLOT(accept()));
  myResetButton = new KxQPushButton(tr("Reset..."), bar);
  connect(myResetButton, SIGNAL(clicked()), this, SLOT(handleReset()));
  myCancelButton = new KxQPushButton(tr("Cancel"), bar);
  connect(myCancelButton, SIGNAL(clicked()), this, SLOT(reject()));

  // The library's own pages.
  QList<KxQUserPrefsBox *> clientPages;
  if (pageFlags & COMM_PAGE)
    clientPages.append(new KxQClientRobotPrefsBox(nullptr, myIsShowAdvanced, this));
  if (pageFlags & LOCATION_PAGE)
    clientPages.append(new KxQLocationPrefsBox(nullptr, this));
  if (pageFlags & JOYSTICK_PAGE)
    clientPages.append(new KxQJoystickPrefsBox(nullptr, this));
  if (pageFlags & ROBOT_COMMANDER_PAGE)
    clientPages.append(new KxQRobotCommanderPrefsBox(nullptr, this));
  myHasClientPages = !clientPages.isEmpty();
  for (KxQUserPrefsBox *page : clientPages)
  {
    myPages.append(page);
    page->adjustSize();
    myTabWidget->addTab(page, page->title());
  }
  if (!clientPages.isEmpty())
    myCurrentPage = clientPages.first();

  connect(myTabWidget, SIGNAL(currentChanged(int)), this, SLOT(handleCurrentChanged(int)));
  if (isAdjustWidth)
  {
    adjustSize();
    resize(600, height());
  }
}

KxQUserPrefsDialog::~KxQUserPrefsDialog() = default;

int KxQUserPrefsDialog::addPrefsBox(KxQUserPrefsBox *box)
{
  if (!KXQ_ASSERT_TEXT(box != nullptr, "prefsBox != NULL", UNIT))
    return -1;
  myPages.append(box);
  box->adjustSize();
  if (myTabWidget == nullptr)
    return -1;
  return myTabWidget->addTab(box, box->title());
}

bool KxQUserPrefsDialog::isReadOnly()
{
  return myIsReadOnly;
}

void KxQUserPrefsDialog::setReadOnly(bool isReadOnly)
{
  myIsReadOnly = isReadOnly;
  for (KxQUserPrefsBox *page : myPages)
    page->setEnabled(!isReadOnly);
  myOkButton->setEnabled(!isReadOnly);
  myResetButton->setEnabled(!isReadOnly);
}

void KxQUserPrefsDialog::setVisible(bool visible)
{
  if (visible && !isVisible())
    for (KxQUserPrefsBox *page : myPages)
      page->prepareToShow();
  QDialog::setVisible(visible);
}

void KxQUserPrefsDialog::handleCurrentChanged(int index)
{
  if (!KXQ_ASSERT(myTabWidget != NULL, UNIT))
    return;
  KxQUserPrefsBox *candidate = qobject_cast<KxQUserPrefsBox *>(myTabWidget->widget(index));
  if (candidate == nullptr || candidate == myCurrentPage)
    return;
  qDebug("KxQUserPrefsDialog::handleCurrentChanged new current = %s",
         qPrintable(candidate->title()));
  if (myCurrentPage == nullptr)
    return;
  if (myCurrentPage->verifyInput(false))
  {
    myCurrentPage = candidate;
    return;
  }
  myTabWidget->setCurrentWidget(myCurrentPage);
  myCurrentPage->verifyInput(true);
}

void KxQUserPrefsDialog::accept()
{
  for (KxQUserPrefsBox *page : myPages)
  {
    if (!page->verifyInput(true))
      return;
    page->clearFocus();
  }
  hide();
  QCoreApplication::processEvents();
  qDebug("KxQUserPrefsDialog::accept() about to savePrefs");
  for (KxQUserPrefsBox *page : myPages)
    page->savePrefs();
  QDialog::accept();
}

void KxQUserPrefsDialog::reject()
{
  for (KxQUserPrefsBox *page : myPages)
    page->resetPrefs();
  QDialog::reject();
}

void KxQUserPrefsDialog::handleReset()
{
  resetToDefault();
}

void KxQUserPrefsDialog::resetToDefault()
{
  QMessageBox box(QMessageBox::Question, resetCaption(), resetMessage(), QMessageBox::NoButton,
                  this);
  const auto [yes, no] = KxQMessageBox::addYesNoButtons(box);
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  if (box.clickedButton() != yes)
    return;
  if (myHasClientPages)
    resetEnvironmentPrefs();
  for (KxQUserPrefsBox *page : myPages)
  {
    KxQUserPrefs *curPrefs = page->userPrefs();
    if (!KXQ_ASSERT(curPrefs != NULL, UNIT))
      continue;
    KxQUserPrefs *defaultPrefs = curPrefs->createDefault();
    if (!KXQ_ASSERT(defaultPrefs != NULL, UNIT))
      continue;
    const bool wasPrefsBlocked = curPrefs->blockSignals(true);
    const bool wasPageBlocked = page->blockSignals(true);
    curPrefs->setPrefs(defaultPrefs);
    page->setUserPrefs(curPrefs);
    page->blockSignals(wasPageBlocked);
    curPrefs->blockSignals(wasPrefsBlocked);
    defaultPrefs->deleteLater();
  }
}

QString KxQUserPrefsDialog::resetCaption()
{
  return tr("%1 - Reset Preferences").arg(KxQEnv::getIt()->appName());
}

QString KxQUserPrefsDialog::resetMessage()
{
  return tr("All preferences will be reset to their default\nfactory settings.  To save these "
            "changes,\npress OK on the Preferences window.") +
         tr("\n\nContinue to reset all preferences?");
}

void KxQUserPrefsDialog::resetEnvironmentPrefs()
{
  KxQOptionalMessageBox::resetShowMessages();
  KxQEnv *env = KxQEnv::getIt();
  resetToDefaults(env->robotServerUserPrefs());
  resetToDefaults(env->userNameUserPrefs());
  if (KxQRobotCommander *commander = KxQRobotCommander::getIt(env->currentRobotId()))
    resetToDefaults(commander->userPrefs(false));
}
