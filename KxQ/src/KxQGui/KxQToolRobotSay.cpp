#include "KxQGui/KxQToolRobotSay.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolBar>

namespace
{
const char *const UNIT = "KxQGui/KxQToolRobotSay";

KxQRobotCommander *sayCommander(int robotId)
{
  return robotId == KxQ::NULL_ROBOT_ID ? nullptr : KxQRobotCommander::getIt(robotId);
}
} // namespace

KxQToolRobotSay::KxQToolRobotSay(int robotId, QMainWindow *mainWindow, QToolBar *toolBar,
                                 const char *name, bool isRobotIdListener)
    : QWidget(toolBar), myRobotId(robotId), myTextField(nullptr), mySayButton(nullptr),
      myIsSayAvailable(false)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setContentsMargins(0, 0, 0, 0);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  QHBoxLayout *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);

  mySayButton = new KxQToolButton(
      KxQEnv::getIt()->icon(QStringLiteral("robot_say.png"), QStringLiteral("robot/"), false),
      tr("Say"), QString(), this, SLOT(handleSayButtonClicked()), this, "sayButton");
  mySayButton->setAutoRaise(true);
  if (toolBar != nullptr)
    mySayButton->setIconSize(toolBar->iconSize());
  if (mainWindow != nullptr)
  {
    mySayButton->setToolButtonStyle(mainWindow->toolButtonStyle());
    connect(mainWindow, SIGNAL(toolButtonStyleChanged(Qt::ToolButtonStyle)), mySayButton,
            SLOT(setToolButtonStyle(Qt::ToolButtonStyle)));
  }
  mySayButton->setToolTip(tr("Make robot say text (at right)"));
  layout->addWidget(mySayButton);

  myTextField = new KxQComboBox(true, this, "sayText");
  myTextField->setMaxCount(MAX_HISTORY);
  myTextField->setMinimumWidth(88);
  myTextField->setInsertPolicy(QComboBox::NoInsert);
  if (toolBar == nullptr)
  {
    myTextField->setFixedHeight(myTextField->sizeHint().height());
    myTextField->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  }
  myTextField->installEventFilter(this);
  if (myTextField->lineEdit() != nullptr)
    myTextField->lineEdit()->installEventFilter(this);
  connect(myTextField, SIGNAL(currentTextChanged(QString)), this,
          SLOT(handleSayTextChanged(QString)));
  myTextField->setToolTip(tr("Enter text for robot to say"));
  layout->addWidget(myTextField);

  setRobotId(robotId);
  if (isRobotIdListener)
    KxQEnv::getIt()->addRobotIdListener(this);
  setWhatsThis(tr("<p>To make the robot speak synthesized text, enter the text in the edit "
                  "field and then click the Say button (or simply press the Enter key). </p>"));
}

KxQToolRobotSay::~KxQToolRobotSay() = default;

int KxQToolRobotSay::robotId() const
{
  return myRobotId;
}

QString KxQToolRobotSay::text()
{
  return mySayButton != nullptr ? mySayButton->text() : QString();
}

QPixmap KxQToolRobotSay::pixmap()
{
  if (mySayButton == nullptr)
    return QPixmap();
  const QIcon icon = mySayButton->icon();
  const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
  return icon.pixmap(sizes.isEmpty() ? QSize(22, 22) : sizes.first(), QIcon::Normal, QIcon::Off);
}

void KxQToolRobotSay::setRobotId(int robotId)
{
  myRobotId = robotId;
  KxQRobotCommander *commander = sayCommander(robotId);
  myIsSayAvailable =
      commander != nullptr && commander->isCommandAvailable(KxQRobotCommands::AUDIO_SAY);
  myTextField->setEnabled(myIsSayAvailable);
  handleSayTextChanged(myTextField->currentText());
}

void KxQToolRobotSay::handleSayTextChanged(const QString &text)
{
  mySayButton->setEnabled(myIsSayAvailable && !text.isEmpty());
}

bool KxQToolRobotSay::eventFilter(QObject *watched, QEvent *event)
{
  if ((watched == myTextField || (myTextField != nullptr && watched == myTextField->lineEdit())) &&
      event->type() == QEvent::KeyPress)
  {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
    {
      mySayButton->animateClick(100);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void KxQToolRobotSay::handleSayButtonClicked()
{
  KxQRobotCommander *commander = sayCommander(myRobotId);
  const QString text = myTextField->currentText();
  if (!KXQ_ASSERT_TEXT((commander != nullptr) && (!KxQ::isStringEmpty(text)),
                       "(commander != NULL) && (!KxQ::isStringEmpty(text))", UNIT))
    return;
  commander->sendCommand(KxQRobotCommands::AUDIO_SAY, text);
  const bool wasBlocked = myTextField->blockSignals(true);
  const int current = myTextField->currentIndex();
  if (current >= 0 && myTextField->itemText(current) == text)
    myTextField->removeItem(current);
  myTextField->insertItem(0, text);
  while (myTextField->count() > MAX_HISTORY)
    myTextField->removeItem(myTextField->count() - 1);
  myTextField->setCurrentIndex(0);
  myTextField->setEditText(QString());
  myTextField->blockSignals(wasBlocked);
  handleSayTextChanged(QString());
}

void KxQToolRobotSay::handleSayActivated(const QString &)
{
  qDebug("KxQToolRobotSay::handleSayActivated()");
}
