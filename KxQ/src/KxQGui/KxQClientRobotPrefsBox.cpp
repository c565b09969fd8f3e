#include "KxQGui/KxQClientRobotPrefsBox.h"

#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQClientRobotAdvancedPrefsBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLoginInfoBox.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQSpinBox.h"
#include "KxQGui/KxQUserPrefsSingleDialog.h"
#include "KxQRobot/KxQRobotServerUserPrefs.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace
{
const char *UNIT = "KxQGui/KxQClientRobotPrefsBox";
const int DEFAULT_MAX_HISTORY = 5;

/// A working copy of the process-wide connection preferences.
KxQClientRobotUserPrefs *copyOf(KxQClientRobotUserPrefs *source, QObject *parent)
{
  KxQClientRobotUserPrefs *copy = new KxQClientRobotUserPrefs(false, parent);
  if (source != nullptr)
    copy->setPrefs(source);
  return copy;
}
} // namespace

KxQClientRobotPrefsBox::KxQClientRobotPrefsBox(KxQClientRobotUserPrefs *prefs, bool isShowAdvanced,
                                               QWidget *parent, const char *name)
    : KxQUserPrefsBox(prefs, parent, name), mySnapshot(nullptr), myIsShowAdvanced(isShowAdvanced),
      myIsClearPending(false), myAdvancedButton(nullptr), myAdvancedPage(nullptr),
      myAdvancedDialog(nullptr)
{
  QBoxLayout *layout = static_cast<QBoxLayout *>(this->layout());
  layout->setContentsMargins(15, 15, 15, 15);
  layout->setSpacing(10);
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  if (prefs == nullptr)
  {
    prefs = copyOf(KxQClientRobotUserPrefs::getIt(), this);
    KxQUserPrefsBox::setUserPrefs(prefs);
  }
  mySnapshot = copyOf(prefs, this);

  myLoginBox = new KxQLoginInfoBox(nullptr, nullptr, this, nullptr, Qt::WindowFlags(),
                                   Qt::AlignLeft, KxQLoginInfoBox::SERVER_FIELD, true);
  myLoginBox->adjustSize();
  layout->addWidget(myLoginBox);

  QWidget *historyRow = new QWidget(this);
  QHBoxLayout *historyLayout = new QHBoxLayout(historyRow);
  historyLayout->setContentsMargins(0, 0, 0, 0);
  historyLayout->addWidget(new QLabel(tr("Max History:"), historyRow));
  myHistorySizeBox = new KxQSpinBox(0, 100, 1, false, historyRow);
  myHistorySizeBox->setWrapping(false);
  historyLayout->addWidget(myHistorySizeBox);
  myClearHistoryButton = new KxQPushButton(tr("Clear History"), historyRow);
  connect(myClearHistoryButton, SIGNAL(clicked()), this, SLOT(onClearHistoryClicked()));
  historyLayout->addWidget(myClearHistoryButton);
  layout->addWidget(historyRow);

  QGroupBox *group = new QGroupBox(tr("Connection"), this);
  QVBoxLayout *groupLayout = new QVBoxLayout(group);
  myTcpOnlyBox = new KxQCheckBox(tr("&TCP/IP only"), group);
  groupLayout->addWidget(myTcpOnlyBox);
  myReuseLoginBox = new KxQCheckBox(tr("Re&use login information when reconnecting"), group);
  groupLayout->addWidget(myReuseLoginBox);
  myRestartNote = new KxQLabel(QStringLiteral("\n\n\n"), group);
  myRestartNote->setWordWrap(true);
  groupLayout->addWidget(myRestartNote);
  groupLayout->addStretch();
  const QMargins margins = groupLayout->contentsMargins();
  group->setMinimumWidth(
      qMax(myTcpOnlyBox->sizeHint().width(), myReuseLoginBox->sizeHint().width()) + margins.left() +
      margins.right());
  layout->addWidget(group);

  QWidget *countRow = new QWidget(this);
  QHBoxLayout *countLayout = new QHBoxLayout(countRow);
  countLayout->setSpacing(0);
  countLayout->setContentsMargins(0, 0, 0, 0);
  myConnectionCountLabel = new QLabel(countRow);
  myConnectionCountLabel->setWordWrap(true);
  countLayout->addWidget(myConnectionCountLabel, 3);
  if (myIsShowAdvanced)
  {
    myAdvancedButton = new KxQPushButton(tr("&Advanced..."), countRow);
    connect(myAdvancedButton, SIGNAL(clicked()), this, SLOT(handleAdvancedButtonClicked()));
    myAdvancedButton->hide();
    countLayout->addWidget(myAdvancedButton);
  }
  layout->addWidget(countRow);

  adjustSize();
  if (KxQRobotServerUserPrefs *servers = KxQEnv::getIt()->robotServerUserPrefs())
  {
    myLoginBox->fillServers(servers);
    myReuseLoginBox->setChecked(servers->isStorePassword());
    myHistorySizeBox->setValue(servers->getMaxHistoryCount());
  }
  setClientRobotPrefs(prefs);

  myRestartNote->setText(tr("Connection changes will take effect the next time that %1 is "
                            "started.")
                             .arg(KxQEnv::getIt()->appName()));
  myRestartNote->adjustSize();
  myRestartNote->setFixedHeight(myRestartNote->height());
  myRestartNote->setText(QString());
  adjustSize();
  setMinimumHeight(height());
}

KxQClientRobotPrefsBox::~KxQClientRobotPrefsBox() = default;

QString KxQClientRobotPrefsBox::title()
{
  return tr("&Comm");
}

KxQUserPrefs *KxQClientRobotPrefsBox::targetPrefs()
{
  return KxQClientRobotUserPrefs::getIt();
}

KxQClientRobotUserPrefs *KxQClientRobotPrefsBox::clientRobotPrefs()
{
  return qobject_cast<KxQClientRobotUserPrefs *>(userPrefs());
}

int KxQClientRobotPrefsBox::maxHistoryValue() const
{
  return myHistorySizeBox != nullptr ? myHistorySizeBox->value() : DEFAULT_MAX_HISTORY;
}

void KxQClientRobotPrefsBox::setUserPrefs(KxQUserPrefs *prefs)
{
  setClientRobotPrefs(qobject_cast<KxQClientRobotUserPrefs *>(prefs));
}

void KxQClientRobotPrefsBox::setClientRobotPrefs(KxQClientRobotUserPrefs *prefs)
{
  if (userPrefs() != nullptr)
    disconnect(myTcpOnlyBox, nullptr, this, nullptr);
  KxQUserPrefsBox::setUserPrefs(prefs);
  if (prefs != nullptr)
    mySnapshot->setPrefs(prefs);
  if (prefs == nullptr)
  {
    myTcpOnlyBox->setChecked(false);
    myTcpOnlyBox->setEnabled(false);
  }
  else
  {
    myTcpOnlyBox->setChecked(prefs->isTcpOnly());
    myTcpOnlyBox->setEnabled(true);
    connect(myTcpOnlyBox, SIGNAL(toggled(bool)), this, SLOT(handleTcpOnlyToggled(bool)));
  }
  updateRestartNote();
  KxQRobotServerUserPrefs *servers = KxQEnv::getIt()->robotServerUserPrefs();
  myLoginBox->fillServers(servers);
  myReuseLoginBox->setChecked(servers != nullptr && servers->isStorePassword());
  if (servers != nullptr)
  {
    myHistorySizeBox->setValue(servers->getMaxHistoryCount());
    myIsClearPending = false;
    myClearHistoryButton->setEnabled(true);
  }
  if (myAdvancedPage != nullptr)
    myAdvancedPage->setClientRobotPrefs(prefs);
}

void KxQClientRobotPrefsBox::handleTcpOnlyToggled(bool isOn)
{
  KxQClientRobotUserPrefs *up = clientRobotPrefs();
  if (KXQ_ASSERT(up != NULL, UNIT))
    up->setTcpOnly(isOn);
  updateRestartNote();
}

void KxQClientRobotPrefsBox::updateRestartNote()
{
  KxQClientRobotUserPrefs *up = clientRobotPrefs();
  const bool isChanged =
      up != nullptr && mySnapshot != nullptr && up->isTcpOnly() != mySnapshot->isTcpOnly();
  myRestartNote->setText(isChanged ? tr("Connection changes will take effect the next time "
                                        "that %1 is started.")
                                         .arg(KxQEnv::getIt()->appName())
                                   : QString());
  myRestartNote->repaint();
}

bool KxQClientRobotPrefsBox::confirmClearHistory()
{
  QMessageBox box(QMessageBox::Question, tr("%1 - Clear History").arg(KxQEnv::getIt()->appName()),
                  tr("All robot server history will be deleted.\n\nContinue to clear history?"),
                  QMessageBox::NoButton, this);
  const auto [yes, no] = KxQMessageBox::addYesNoButtons(box);
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

void KxQClientRobotPrefsBox::onClearHistoryClicked()
{
  if (!confirmClearHistory())
    return;
  myIsClearPending = true;
  myClearHistoryButton->setEnabled(false);
}

void KxQClientRobotPrefsBox::prepareToShow()
{
  KxQClientRobotUserPrefs *up = clientRobotPrefs();
  if (!KXQ_ASSERT(up != NULL, UNIT))
    return;
  if (myConnectionCountLabel == nullptr)
    return;
  int n = 0;
  KxQEnv *env = KxQEnv::getIt();
  for (int id : env->robotIds(false))
  {
    KxQRobotToolkit *toolkit = env->getRobotToolkit(id);
    if (toolkit != nullptr && toolkit->isConnected())
      ++n;
  }
  QString text = n == 1 ? tr("1 connection. ") : tr("%1 connections. ").arg(n);
  double factor = 1.0;
  if (n < up->getLargeFleetSize())
  {
    if (n >= up->getModerateFleetSize())
      factor = up->getModerateFleetTimingMod();
  }
  else
    factor = up->getLargeFleetTimingMod();
  const bool isAdjusted = factor - 1 > 0;
  if (isAdjusted)
    text += tr("Comm intervals adjusted +%1%").arg(static_cast<int>((factor - 1) * 100));
  if (myAdvancedButton != nullptr)
    myAdvancedButton->setVisible(isAdjusted);
  myConnectionCountLabel->setText(text);
}

void KxQClientRobotPrefsBox::handleAdvancedButtonClicked()
{
  if (myAdvancedDialog == nullptr)
  {
    myAdvancedDialog = new KxQUserPrefsSingleDialog(
        tr("%1 - Advanced Comm Preferences").arg(KxQEnv::getIt()->appName()), this);
    myAdvancedPage = new KxQClientRobotAdvancedPrefsBox(clientRobotPrefs(), myAdvancedDialog);
    myAdvancedDialog->addPrefsBox(myAdvancedPage);
  }
  myAdvancedDialog->exec();
}

void KxQClientRobotPrefsBox::savePrefs()
{
  if (KxQRobotServerUserPrefs *servers = KxQEnv::getIt()->robotServerUserPrefs())
  {
    servers->setCurrent(myLoginBox->serverText());
    myLoginBox->fillServers(servers);
    servers->setStorePassword(myReuseLoginBox->isChecked());
    servers->setMaxHistoryCount(myHistorySizeBox->value());
    if (myIsClearPending)
    {
      servers->clearHistory();
      myIsClearPending = false;
      myClearHistoryButton->setEnabled(true);
    }
  }
  if (KxQClientRobotUserPrefs *up = clientRobotPrefs())
  {
    mySnapshot->setPrefs(up);
    updateRestartNote();
  }
  if (myAdvancedPage != nullptr)
    myAdvancedPage->savePrefs();
  KxQUserPrefsBox::savePrefs();
}

void KxQClientRobotPrefsBox::resetPrefs()
{
  if (myAdvancedPage != nullptr)
    myAdvancedPage->resetPrefs();
  KxQUserPrefsBox::resetPrefs();
}
