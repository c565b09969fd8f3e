#include "FWETasks/FWETraceTasksDialog.h"

#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QColor>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEGui/FWETraceTasksDialog";
} // namespace

FWETraceTasksDialogUserPrefs::FWETraceTasksDialogUserPrefs(const QString &subGroup, bool isRead,
                                                           QObject *parent)
    : FWETasksDialogUserPrefs(subGroup, 280, 200, isRead, parent)
{
}

bool FWETraceTasksDialogUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  if (qobject_cast<const FWETraceTasksDialogUserPrefs *>(other) == nullptr)
    return false;
  return FWETasksDialogUserPrefs::setPrefs(other);
}

KxQUserPrefs *FWETraceTasksDialogUserPrefs::clone()
{
  auto *copy = new FWETraceTasksDialogUserPrefs(QString(), false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWETraceTasksDialogUserPrefs::createDefault()
{
  return new FWETraceTasksDialogUserPrefs(QString(), false);
}

FWETraceTasksDialog::FWETraceTasksDialog(QWidget *parent) : QDialog(parent)
{
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("FWETraceTasksDialog"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  resize(400, 300);
  setWindowTitle(tr("Dialog"));
  myLayout = new QVBoxLayout(this);
  myLayout->setObjectName(QStringLiteral("verticalLayout"));
  myLayout->setSpacing(6);
  myLayout->setContentsMargins(9, 9, 9, 9);
  myLabel = new QLabel(tr("Trace Tasks"), this);
  myLabel->setObjectName(QStringLiteral("label"));
  myLayout->addWidget(myLabel);
  myText = new QPlainTextEdit(this);
  myText->setObjectName(QStringLiteral("plainTextEdit"));
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  myText->setFont(font);
  myText->setLineWrapMode(QPlainTextEdit::NoWrap);
  myText->setReadOnly(true);
  myText->setMaximumBlockCount(MAX_LINES);
  myLayout->addWidget(myText);
  myButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  myButtonBox->setObjectName(QStringLiteral("buttonBox"));
  myButtonBox->setFocusPolicy(Qt::StrongFocus);
  myLayout->addWidget(myButtonBox);
  connect(myButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(myButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    myUserPrefsPtr = qobject_cast<FWETraceTasksDialogUserPrefs *>(mainWindow->userPrefsOfType(19));
  KXQ_ASSERT_TEXT(myUserPrefsPtr, "myUserPrefsPtr", UNIT);
  restoreGeometry();
}

FWETraceTasksDialog::~FWETraceTasksDialog()
{
  if (myTraceData)
    disconnect(myTraceData.data(), nullptr, this, nullptr);
  saveGeometry();
}

void FWETraceTasksDialog::restoreGeometry()
{
  if (!KXQ_ASSERT_TEXT(myUserPrefsPtr, "myUserPrefsPtr", UNIT))
    return;
  myUserPrefsPtr->setPosition(this);
  myUserPrefsPtr->setSize(this);
}

void FWETraceTasksDialog::saveGeometry()
{
  if (!KXQ_ASSERT_TEXT(myUserPrefsPtr, "myUserPrefsPtr", UNIT))
    return;
  myUserPrefsPtr->savePosition(this);
  myUserPrefsPtr->saveSize(this);
  myUserPrefsPtr->saveState();
}

void FWETraceTasksDialog::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  myRobotId = robotId;
  handleRobotIdChanged();
  setEnabled(true);
}

void FWETraceTasksDialog::updateTitle()
{
  KxQEnv *env = KxQEnv::getIt();
  if (myRobotId != 0)
    setWindowTitle(tr("%1 - %2").arg(env->appName(), env->robotName(myRobotId)));
  else
    setWindowTitle(tr("%1").arg(env->appName()));
}

void FWETraceTasksDialog::handleRobotIdChanged()
{
  updateTitle();
  if (myTraceData)
    disconnect(myTraceData.data(), nullptr, this, nullptr);
  myTraceData = nullptr;
  if (myRobotId == 0)
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  myTraceData = toolkit->getRobotTraceTasksData();
  if (myTraceData)
    connect(myTraceData.data(), &KxQRobotTraceTasksData::taskTrace, this,
            &FWETraceTasksDialog::onTaskTrace, Qt::UniqueConnection);
}

QString FWETraceTasksDialog::lineText(const QDateTime &timeStamp, int taskDepth,
                                      const QString &taskItemName, const QString &taskItemDetails,
                                      bool isStarted, int taskStatus, const QString &executionInfo)
{
  const int indent = qBound(0, 2 * taskDepth, int(MAX_INDENT));
  QString line = QStringLiteral("%1%2%3(%4) %5")
                     .arg(timeStamp.time().toString(Qt::ISODate), QString(indent, QLatin1Char(' ')),
                          taskItemName, taskItemDetails,
                          isStarted ? QStringLiteral("BEGIN") : QStringLiteral("END"));
  if (!isStarted)
  {
    line += QLatin1Char(' ') + KxQRobotTraceTasksData::resultText(taskStatus);
    if (!executionInfo.isEmpty())
      line += QStringLiteral(" [") + executionInfo + QLatin1Char(']');
  }
  return line;
}

void FWETraceTasksDialog::onTaskTrace(QDateTime timeStamp, bool, int taskDepth,
                                      QString taskItemName, QString taskItemDetails, bool isStarted,
                                      KxQRobotTraceTasksData::ZormTaskReturnType taskStatus,
                                      QString executionInfo)
{
  QColor color(Qt::black);
  if (!isStarted)
  {
    switch (int(taskStatus))
    {
    case KxQRobotTraceTasksData::SUCCEEDED:
      color = QColor(QStringLiteral("#39b149")).darker(200);
      break;
    case KxQRobotTraceTasksData::INTERRUPTED:
      color = QColor(QStringLiteral("#ef8c2a"));
      break;
    case KxQRobotTraceTasksData::FAILED:
      color = QColor(QStringLiteral("#ed1c24"));
      break;
    default:
      KXQ_ASSERT_TEXT(false, "false", UNIT);
      break;
    }
  }
  QTextCharFormat format = myText->currentCharFormat();
  format.setForeground(color);
  myText->setCurrentCharFormat(format);
  myText->appendPlainText(lineText(timeStamp, taskDepth, taskItemName, taskItemDetails, isStarted,
                                   int(taskStatus), executionInfo));
}
