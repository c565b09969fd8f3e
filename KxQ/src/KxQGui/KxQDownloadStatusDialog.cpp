#include "KxQGui/KxQDownloadStatusDialog.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQShowDialog.h"
#include "KxQRobot/KxQDownloadStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QTextEdit>

namespace
{
const char *UNIT = "KxQGui/KxQDownloadStatusDialog";
}

const char *const KxQDownloadStatusDialog::SHOW_KEY = "/robotDownloadStatus";

KxQDownloadStatusDialog::KxQDownloadStatusDialog(int robotId, const QString &caption,
                                                 QMainWindow *mainWindow, const char *name,
                                                 bool isModal, Qt::WindowFlags flags)
    : QDialog(mainWindow, flags), myRobotId(KxQ::NULL_ROBOT_ID), myMainWindow(mainWindow),
      myIsLastInProgress(false), myIsOverrideCursorSet(false)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name)
                                : QStringLiteral("KxQDownloadStatusDialog"));
  setModal(isModal);
  setWindowTitle(caption);
  setSizeGripEnabled(true);

  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(0);
  // The robot's name is part of the message: plain text.
  myStatusLabel = new KxQLabel(this);
  KxQ::showAsPlainText(myStatusLabel);
  layout->addWidget(myStatusLabel);
  layout->addSpacing(10);
  myDoNotShowCheckBox = new KxQCheckBox(tr("Do not show this message again"), this);
  myDoNotShowCheckBox->setChecked(!KxQOptionalMessageBox::isShowMessage(SHOW_KEY));
  layout->addWidget(myDoNotShowCheckBox);
  layout->addSpacing(10);
  layout->addStretch(3);
  QWidget *row = new QWidget(this);
  QHBoxLayout *rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  myOkButton = new KxQPushButton(tr("&OK"), row);
  myOkButton->setAutoDefault(true);
  myOkButton->setDefault(true);
  myOkButton->setFocus(Qt::OtherFocusReason);
  connect(myOkButton, SIGNAL(clicked()), this, SLOT(accept()));
  rowLayout->addWidget(myOkButton);
  myDetailsButton = new KxQPushButton(tr("&Details"), row);
  myDetailsButton->setCheckable(true);
  connect(myDetailsButton, SIGNAL(toggled(bool)), this, SLOT(showExtension(bool)));
  rowLayout->addWidget(myDetailsButton);
  layout->addWidget(row);

  // The details open below the dialog.
  myDetails = new QTextEdit(this);
  myDetails->setReadOnly(true);
  myDetails->setAcceptRichText(false);
  myDetails->document()->setMaximumBlockCount(MAX_DETAIL_LINES);
  myDetails->setTabChangesFocus(true);
  layout->addWidget(myDetails);
  showExtension(false);

  setRobotId(robotId);
  updateDisplay();
  adjustSize();
  if (width() < 300)
    resize(300, height());
}

KxQDownloadStatusDialog::~KxQDownloadStatusDialog()
{
  if (myIsOverrideCursorSet)
    QGuiApplication::restoreOverrideCursor();
}

int KxQDownloadStatusDialog::robotId() const
{
  return myRobotId;
}

void KxQDownloadStatusDialog::setRobotId(int robotId)
{
  if (!myDownloadDataPtr.isNull())
    disconnect(myDownloadDataPtr.data(), nullptr, this, nullptr);
  if (myIsOverrideCursorSet)
  {
    QGuiApplication::restoreOverrideCursor();
    myIsOverrideCursorSet = false;
  }
  myRobotId = robotId;
  myRobotName = QString();
  myDownloadDataPtr = nullptr;
  myIsLastInProgress = false;
  myStatusLabel->setText(QString(""));
  myDetails->clear();
  if (robotId != KxQ::NULL_ROBOT_ID)
  {
    if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId))
    {
      myDownloadDataPtr = toolkit->getDownloadStatusData();
      myRobotName = toolkit->robotName();
    }
    if (!myDownloadDataPtr.isNull())
    {
      KxQDownloadStatusData *data = myDownloadDataPtr.data();
      connect(data, SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()));
      connect(data, SIGNAL(downloadInfoAdded(QString, int)), this,
              SLOT(handleDownloadInfoAdded(QString, int)));
      for (const QString &line : data->history())
        myDetails->append(line);
      updateDisplay();
      if (KxQOptionalMessageBox::isShowMessage(SHOW_KEY) && !data->isAcked() &&
          (data->isInProgress() || !data->hasNoHistory()))
        KxQ::showDialog(this);
      else
        hide();
      return;
    }
  }
  hide();
}

void KxQDownloadStatusDialog::handleSubjectChanged()
{
  if (!KXQ_ASSERT(myDownloadDataPtr, UNIT))
    return;
  if (myDownloadDataPtr->hasNoHistory())
    myDetails->clear();
  else
    updateDisplay();
}

void KxQDownloadStatusDialog::handleDownloadInfoAdded(const QString &info, int type)
{
  myDetails->append(info);
  if (KxQOptionalMessageBox::isShowMessage(SHOW_KEY) &&
      (type == KxQDownloadStatusData::ADD_TYPE_NOTICE ||
       type == KxQDownloadStatusData::ADD_TYPE_RELATED_NOTICE))
    KxQ::showDialog(this);
}

void KxQDownloadStatusDialog::showStatusBarMessage(const QString &text)
{
  if (myMainWindow != nullptr)
    myMainWindow->statusBar()->showMessage(text);
}

void KxQDownloadStatusDialog::updateDisplay()
{
  if (myDownloadDataPtr.isNull() || myStatusLabel == nullptr)
    return;
  const QString header = tr("Robot %1's configuration has been modified.\n").arg(myRobotName);
  const bool isInProgress = myDownloadDataPtr->isInProgress();
  const bool isChanged = isInProgress != myIsLastInProgress;
  if (!isChanged && !myStatusLabel->text().isEmpty())
    return;
  myIsLastInProgress = isInProgress;
  QString statusBarText;
  if (isInProgress)
  {
    myStatusLabel->setText(tr("%1\nPlease wait while the new data is downloaded.\n").arg(header));
    statusBarText = tr("Downloading configuration data...");
    if (!myIsOverrideCursorSet)
    {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      myIsOverrideCursorSet = true;
    }
  }
  else
  {
    myStatusLabel->setText(tr("%1\nThe new data has been downloaded.\n").arg(header));
    statusBarText = tr("Configuration download complete");
    if (myIsOverrideCursorSet)
    {
      QGuiApplication::restoreOverrideCursor();
      myIsOverrideCursorSet = false;
    }
  }
  if (isChanged)
    showStatusBarMessage(statusBarText);
}

void KxQDownloadStatusDialog::accept()
{
  if (!myDownloadDataPtr.isNull())
    myDownloadDataPtr->setAcked(true);
  if (myMainWindow != nullptr)
    myMainWindow->statusBar()->clearMessage();
  QDialog::accept();
}

void KxQDownloadStatusDialog::showExtension(bool isShow)
{
  myDetailsButton->setText(isShow ? tr("Details <<<") : tr("Details >>>"));
  myDetails->setVisible(isShow);
  adjustSize();
}

void KxQDownloadStatusDialog::hideEvent(QHideEvent *event)
{
  QDialog::hideEvent(event);
  KxQOptionalMessageBox::setShowMessage(SHOW_KEY, myDoNotShowCheckBox == nullptr ||
                                                      !myDoNotShowCheckBox->isChecked());
}
