#include "FWERobot/FWERobotDigitalIOWidget.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQRobot/KxQDigitalIOData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QStyle>

namespace
{
const char *const UNIT = "FWEGui/FWERobotDigitalIOWidget";

// The pictures lie in the "robot/" folder of the icon folder.
QString robotPicture(const char *fileName)
{
  return QDir(KxQEnv::getIt()->iconPath()).filePath(QString("robot/") + fileName);
}
} // namespace

FWERobotDigitalIOWidget::FWERobotDigitalIOWidget(KxQDigitalIOData *model, int robotId,
                                                 const QModelIndex &index, const QString &offIcon,
                                                 const QString &pendingIcon, const QString &onIcon,
                                                 QWidget *parent)
    : QWidget(parent), myRobotId(robotId), myModel(model), myIndex(index), myOffIcon(offIcon),
      myPendingIcon(pendingIcon), myOnIcon(onIcon)
{
  if (objectName().isEmpty())
    setObjectName("FWERobotDigitalIOWidget");
  resize(100, 40);
  setWindowTitle(tr("Form"));
  auto *layout = new QHBoxLayout(this);
  layout->setObjectName("horizontalLayout");
  const int side = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
  layout->setContentsMargins(side, 1, style()->pixelMetric(QStyle::PM_LayoutRightMargin), 1);
  myIconLabel = new QLabel(this);
  myIconLabel->setObjectName("labelIcon");
  myIconLabel->setPixmap(QPixmap(robotPicture("inputOutputEmptyNoBorder.png")));
  myIconLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  layout->addWidget(myIconLabel);
  myNameLabel = new QLabel(tr("This will be the I/O name"), this);
  // The robot names its inputs and outputs.
  KxQ::showAsPlainText(myNameLabel);
  myNameLabel->setObjectName("labelName");
  myNameLabel->setMaximumWidth(54);
  myNameLabel->setWordWrap(true);
  layout->addWidget(myNameLabel);
  layout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

  if (model != nullptr)
  {
    model->setNamesHidden(true);
    connect(model, &QAbstractItemModel::dataChanged, this, &FWERobotDigitalIOWidget::onDataChanged);
    onDataChanged();
  }
}

FWERobotDigitalIOWidget::~FWERobotDigitalIOWidget() = default;

bool FWERobotDigitalIOWidget::isOn()
{
  return myIoState == STATE_ON;
}

void FWERobotDigitalIOWidget::onDataChanged()
{
  if (!myIndex.isValid())
    return;
  const QVariant on = myIndex.data(KxQDigitalIOData::IsOnRole);
  if (!on.isValid())
    return;
  const int newState = on.toBool() ? STATE_ON : STATE_OFF;
  const bool isChanged = newState != myIoState;
  myIoState = newState;
  const QVariant name = myIndex.data(KxQDigitalIOData::NameRole);
  if (!name.isValid())
    return;
  if (name.toString() != myIoName)
  {
    myIoName = name.toString();
    updateDisplay();
  }
  else if (isChanged)
    updateDisplay();
}

void FWERobotDigitalIOWidget::updateDisplay()
{
  switch (myIoState)
  {
  case STATE_OFF:
    myShownIconPath = myOffIcon;
    break;
  case STATE_PENDING:
    myShownIconPath = myPendingIcon;
    break;
  case STATE_ON:
    myShownIconPath = myOnIcon;
    break;
  default:
    KXQ_ASSERT_TEXT(false, "false", UNIT);
    return;
  }
  myIconLabel->setPixmap(QPixmap(myShownIconPath));
  myNameLabel->setText(
      myNameLabel->fontMetrics().elidedText(myIoName, Qt::ElideRight, myNameLabel->maximumWidth()));
  myNameLabel->setToolTip(KxQ::plainToolTip(myIoName));
}

FWERobotDigitalInputWidget::FWERobotDigitalInputWidget(KxQDigitalIOData *model, int robotId,
                                                       const QModelIndex &index, QWidget *parent)
    : FWERobotDigitalIOWidget(model, robotId, index, robotPicture("inputOffNoBorder.png"),
                              robotPicture("inputPendingNoBorder.png"),
                              robotPicture("inputOnNoBorder.png"), parent)
{
}

FWERobotDigitalInputWidget::~FWERobotDigitalInputWidget() = default;

FWERobotDigitalOutputWidget::FWERobotDigitalOutputWidget(KxQDigitalIOData *model, int robotId,
                                                         const QModelIndex &index,
                                                         QListView *listView, QWidget *parent)
    : FWERobotDigitalIOWidget(model, robotId, index, robotPicture("outputOffNoBorder.png"),
                              robotPicture("outputPendingNoBorder.png"),
                              robotPicture("outputOnNoBorder.png"), parent),
      myListView(listView)
{
  setFocusPolicy(Qt::StrongFocus);
}

FWERobotDigitalOutputWidget::~FWERobotDigitalOutputWidget() = default;

bool FWERobotDigitalOutputWidget::isInIcon(const QPoint &pos) const
{
  return myIconLabel->rect().contains(myIconLabel->mapFrom(this, pos));
}

void FWERobotDigitalOutputWidget::toggleOutput()
{
  if (!myIndex.isValid())
    return;
  const QVariant on = myIndex.data(KxQDigitalIOData::IsOnRole);
  const QVariant name = myIndex.data(KxQDigitalIOData::NameRole);
  if (!on.isValid() || !name.isValid())
    return;
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    return;
  commander->sendCommand(KxQRobotCommands::SET_DIGITAL_OUTPUT, name.toString(),
                         on.toBool() ? 0 : 1);
}

void FWERobotDigitalOutputWidget::mousePressEvent(QMouseEvent *event)
{
  if (isInIcon(event->pos()))
  {
    myIoState = STATE_PENDING;
    updateDisplay();
    event->accept();
  }
  QWidget::mousePressEvent(event);
}

void FWERobotDigitalOutputWidget::mouseMoveEvent(QMouseEvent *event)
{
  if (myIoState == STATE_PENDING && !isInIcon(event->pos()))
  {
    const QVariant on = myIndex.isValid() ? myIndex.data(KxQDigitalIOData::IsOnRole) : QVariant();
    if (on.isValid())
    {
      myIoState = on.toBool() ? STATE_ON : STATE_OFF;
      updateDisplay();
      event->accept();
    }
  }
  QWidget::mouseMoveEvent(event);
}

void FWERobotDigitalOutputWidget::mouseReleaseEvent(QMouseEvent *event)
{
  if (myIoState == STATE_PENDING && isInIcon(event->pos()))
  {
    toggleOutput();
    event->accept();
  }
  QWidget::mouseReleaseEvent(event);
}

void FWERobotDigitalOutputWidget::keyPressEvent(QKeyEvent *event)
{
  if (event->key() == Qt::Key_Space)
  {
    myIoState = STATE_PENDING;
    updateDisplay();
    toggleOutput();
    event->accept();
  }
  QWidget::keyPressEvent(event);
}

void FWERobotDigitalOutputWidget::focusInEvent(QFocusEvent *event)
{
  if (myListView != nullptr && myIndex.isValid())
    myListView->setCurrentIndex(myIndex);
  QWidget::focusInEvent(event);
}
