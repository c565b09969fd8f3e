#include "KxQGui/KxQRobotBox.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQPopupMenu.h"
#include "KxQGui/KxQTextEdit.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QGridLayout>
#include <QScrollBar>

namespace
{
const char *UNIT = "KxQGui/KxQRobotBox";
const double BOX_DEGREES_TO_RADIANS = 0.017453292519444445;

KxQLabel *robotBoxCaption(const QString &text, QWidget *parent)
{
  KxQLabel *label = new KxQLabel(text, parent);
  label->resize(label->sizeHint());
  return label;
}
} // namespace

KxQRobotBox::KxQRobotBox(KxQRobotData *robotData, QWidget *parent, const char *name,
                         Qt::WindowFlags flags, int displayFlags, int optionFlags,
                         const QString &statusCaption, int margin)
    : QWidget(parent, flags), myWaitSeconds(-1), myDisplayFlags(displayFlags),
      myOptionFlags(optionFlags), myShowExtendedStatusButton(nullptr),
      myStatusCaption(statusCaption.isNull() ? tr("Status:") : statusCaption),
      myStatusField(nullptr), myExtendedStatusField(nullptr), myModeField(nullptr),
      myXField(nullptr), myYField(nullptr), myHeadingField(nullptr), myVelocityField(nullptr),
      myVoltageField(nullptr), myPopupMenu(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  myPopupMenu = new KxQPopupMenu(this);
  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(margin, margin, margin, margin);
  grid->setSpacing(2);
  int r = 0;
  if (displayFlags & MODE)
  {
    grid->addWidget(robotBoxCaption(tr("Mode:"), this), r, 0);
    myModeField = makeField();
    grid->addWidget(myModeField, r, 1, 1, 5, Qt::AlignTop);
    grid->setColumnStretch(5, 10);
    ++r;
  }
  if (displayFlags & STATUS)
  {
    QWidget *captionWidget = new QWidget(this);
    QHBoxLayout *captionLayout = new QHBoxLayout(captionWidget);
    captionLayout->setContentsMargins(0, 0, 0, 0);
    captionLayout->setSpacing(0);
    if (optionFlags & EXTENDED_STATUS_BUTTON)
    {
      myShowExtendedStatusButton = new KxQToolButton(captionWidget);
      myShowExtendedStatusButton->setCheckable(true);
      myShowExtendedStatusButton->setAutoRaise(true);
      myShowExtendedStatusButton->setText(tr("+"));
      myShowExtendedStatusButton->setToolTip(tr("Show extended status"));
      myShowExtendedStatusButton->adjustSize();
      myShowExtendedStatusButton->setMinimumWidth(myShowExtendedStatusButton->width());
      connect(myShowExtendedStatusButton, SIGNAL(toggled(bool)), this,
              SLOT(handleShowExtendedStatusButtonToggled(bool)));
      captionLayout->addWidget(myShowExtendedStatusButton);
    }
    captionLayout->addWidget(robotBoxCaption(myStatusCaption, captionWidget));
    grid->addWidget(captionWidget, r, 0, Qt::AlignTop);
    myStatusField = makeField();
    myStatusField->setObjectName(QStringLiteral("statusFieldLineEdit"));
    grid->addWidget(myStatusField, r, 1, 1, 5, Qt::AlignTop);
    if (optionFlags & EXTENDED_STATUS_BUTTON)
    {
      myExtendedStatusField = new KxQTextEdit(this);
      myExtendedStatusField->setReadOnly(true);
      myExtendedStatusField->hide();
      myExtendedStatusField->setText(QStringLiteral("<br><br>"));
      myStatusField->adjustSize();
      myExtendedStatusField->setMinimumHeight(myStatusField->height());
      myExtendedStatusField->viewport()->setMinimumHeight(myStatusField->height());
      grid->addWidget(myExtendedStatusField, r, 1, 1, 5);
      grid->setRowStretch(r, 3);
    }
    grid->setColumnStretch(5, 10);
    ++r;
  }
  if (displayFlags & POSITION)
  {
    if (r > 0)
      grid->addItem(new QSpacerItem(8, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), r++, 0);
    grid->addWidget(robotBoxCaption(tr("Position:"), this), r, 0);
    grid->addWidget(robotBoxCaption(tr("X:"), this), r, 1);
    myXField = makeField(10);
    grid->addWidget(myXField, r, 2);
    grid->addWidget(robotBoxCaption(tr("Y:"), this), r + 1, 1);
    myYField = makeField(10);
    grid->addWidget(myYField, r + 1, 2);
    grid->setColumnStretch(2, 10);
    grid->addItem(new QSpacerItem(10, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 3);
    grid->addWidget(robotBoxCaption(tr("Heading:"), this), r, 4);
    myHeadingField = makeField(10);
    grid->addWidget(myHeadingField, r, 5);
    grid->addWidget(robotBoxCaption(tr("Velocity:"), this), r + 1, 4);
    myVelocityField = makeField(10);
    grid->addWidget(myVelocityField, r + 1, 5);
    grid->setColumnStretch(5, 10);
    r += 2;
  }
  if (displayFlags & VOLTAGE)
  {
    if (r > 0)
      grid->addItem(new QSpacerItem(8, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), r++, 0);
    grid->addWidget(robotBoxCaption(tr("Voltage:"), this), r, 0);
    myVoltageField = makeField();
    grid->addWidget(myVoltageField, r, 1, 1, 2);
    grid->setColumnStretch(2, 10);
    ++r;
  }
  if (r > 1)
    grid->setRowStretch(r, 3);
  myPopupMenu->addAction(tr("Copy"), this, SLOT(handleCopyCurrent()));
  if (r > 1)
    myPopupMenu->addAction(tr("Copy All"), this, SLOT(handleCopyAll()));
  if ((optionFlags & EXTENDED_STATUS_BUTTON) && (optionFlags & EXTENDED_STATUS_SHOWN) &&
      myShowExtendedStatusButton != nullptr)
  {
    myShowExtendedStatusButton->setChecked(true);
    handleShowExtendedStatusButtonToggled(true);
  }
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setEnabled(false);
  setRobotData(robotData);
}

KxQRobotBox::~KxQRobotBox() = default;

KxQLineEdit *KxQRobotBox::makeField(int charWidth)
{
  KxQLineEdit *field = new KxQLineEdit(this, nullptr, charWidth);
  field->setReadOnly(true);
  field->setFocusPolicy(Qt::NoFocus);
  field->setPopupMenu(myPopupMenu);
  return field;
}

KxQRobotData *KxQRobotBox::robotData()
{
  return myRobotData.data();
}

void KxQRobotBox::setRobotData(KxQRobotData *data)
{
  if (data == myRobotData.data())
    return;
  setUpdatesEnabled(false);
  if (!myRobotData.isNull())
    disconnect(myRobotData.data(), nullptr, this, nullptr);
  if (!myStatusData.isNull())
    disconnect(myStatusData.data(), nullptr, this, nullptr);
  myRobotData = data;
  myStatusData = nullptr;
  myWaitSeconds = -1;
  if (data != nullptr)
  {
    if (data->connectInitialized(this, SLOT(handleInitialized()), SLOT(handleDataDestroyed())))
      handleInitialized();
    if ((myOptionFlags & SHOW_WAIT_TIME) && myStatusField != nullptr)
    {
      KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(data->robotId());
      KxQRobotStatusData *status = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
      if (status != nullptr && (status->isStatusAvailable(KxQRobotStatusData::PAUSE_STATE) ||
                                status->isStatusAvailable(KxQRobotStatusData::WAIT_STATE)))
      {
        myStatusData = status;
        if (status->connectInitialized(this, SLOT(handleStatusInitialized()),
                                       SLOT(handleStatusDataDestroyed())))
          handleStatusInitialized();
      }
    }
  }
  else
  {
    clear();
    setEnabled(false);
  }
  setUpdatesEnabled(true);
}

void KxQRobotBox::handleInitialized()
{
  handleSubjectChanged();
  if (!myRobotData.isNull())
    connect(myRobotData.data(), SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()),
            Qt::UniqueConnection);
  setEnabled(true);
}

void KxQRobotBox::handleSubjectChanged()
{
  if (myRobotData.isNull())
    return;
  updateStatusFields();
  KxQRobotData *data = myRobotData.data();
  if (myModeField != nullptr)
  {
    const QString mode = data->mode();
    if (mode != myLastMode)
    {
      myModeField->setText(mode);
      myLastMode = mode;
    }
  }
  if (myXField != nullptr)
    myXField->setText(QString::number(data->x()));
  if (myYField != nullptr)
    myYField->setText(QString::number(data->y()));
  if (myHeadingField != nullptr)
  {
    if (myOptionFlags & HEADING_IN_DEGREES)
      myHeadingField->setText(tr("%1 deg").arg(QString::number(data->heading(), 'g')));
    else
      myHeadingField->setText(
          tr("%1 rad").arg(QString::number(data->heading() * BOX_DEGREES_TO_RADIANS, 'g')));
    myHeadingField->update();
  }
  if (myVelocityField != nullptr)
    myVelocityField->setText(tr("%1 mm/sec").arg(data->velocity()));
  if (myVoltageField != nullptr)
    myVoltageField->setText(QString("%1").arg(QString::number(data->voltage(), 'g')));
  update();
}

QString KxQRobotBox::withWaitTime(const QString &text, int s)
{
  if (s <= 0)
    return text;
  if (s == 1)
    return tr("%1  (%2 second)").arg(text).arg(s);
  if (s < 60)
    return tr("%1  (%2 seconds)").arg(text).arg(s);
  if (s < 120)
    return tr("%1  (%2 minute)").arg(text).arg(s / 60);
  return tr("%1  (%2 minutes)").arg(text).arg(s / 60);
}

void KxQRobotBox::updateStatusFields()
{
  if (myStatusField == nullptr)
    return;
  if (myRobotData.isNull())
  {
    myStatusField->clear();
    if (myExtendedStatusField != nullptr)
      myExtendedStatusField->clear();
    return;
  }
  const QString status = myRobotData->status();
  QString extended = status;
  if (myRobotData->isExtendedStatusAvailable())
  {
    const QString text = myRobotData->extendedStatus();
    if (!KxQ::isStringEmpty(text))
      extended = text;
  }
  if (!(myOptionFlags & SHOW_WAIT_TIME))
  {
    if (status != myLastStatus)
      myStatusField->setText(status);
    if (myExtendedStatusField != nullptr)
      myExtendedStatusField->setPlainText(extended);
  }
  else
  {
    myStatusField->setText(withWaitTime(status, myWaitSeconds));
    if (myExtendedStatusField != nullptr)
      myExtendedStatusField->setPlainText(withWaitTime(extended, myWaitSeconds));
  }
  myLastStatus = status;
}

void KxQRobotBox::handleDataDestroyed()
{
  if (!myRobotData.isNull())
  {
    qDebug("KxQRobotBox::handleDataDestroyed() about to clear box");
    myRobotData = nullptr;
    clear();
    setEnabled(false);
  }
  if (!myStatusData.isNull())
    disconnect(myStatusData.data(), nullptr, this, nullptr);
  myStatusData = nullptr;
}

void KxQRobotBox::clear()
{
  if (myStatusField != nullptr)
  {
    myStatusField->setText(QString());
    myStatusField->setToolTip(QString());
  }
  myLastStatus = QString();
  if (myModeField != nullptr)
    myModeField->setText(QString());
  myLastMode = QString();
  for (KxQLineEdit *field : {myXField, myYField, myHeadingField, myVelocityField, myVoltageField})
    if (field != nullptr)
      field->setText(QString());
  update();
}

void KxQRobotBox::handleStatusInitialized()
{
  if (myStatusData.isNull())
    return;
  KxQRobotStatusData *status = myStatusData.data();
  connect(status, SIGNAL(waitStarted(int, int)), this, SLOT(handleWaitStarted(int, int)),
          Qt::UniqueConnection);
  connect(status, SIGNAL(waitComplete(int, int)), this, SLOT(handleWaitComplete(int, int)),
          Qt::UniqueConnection);
  connect(status, SIGNAL(waitRemainingChanged(int)), this, SLOT(handleWaitRemainingChanged(int)),
          Qt::UniqueConnection);
  myWaitSeconds = status->isWaitingOrPaused() ? status->waitRemaining() : 0;
  updateStatusFields();
}

void KxQRobotBox::handleStatusDataDestroyed()
{
  myStatusData = nullptr;
  myWaitSeconds = 0;
}

void KxQRobotBox::handleShowExtendedStatusButtonToggled(bool isOn)
{
  if (!KXQ_ASSERT(myShowExtendedStatusButton != NULL, UNIT))
    return;
  emit aboutToToggleShowExtendedStatus(isOn);
  myShowExtendedStatusButton->setText(isOn ? tr("-") : tr("+"));
  myShowExtendedStatusButton->setToolTip(isOn ? tr("Hide extended status")
                                              : tr("Show extended status"));
  if (!KXQ_ASSERT((myStatusField != NULL) && (myExtendedStatusField != NULL), UNIT))
    return;
  myStatusField->setVisible(!isOn);
  myExtendedStatusField->setVisible(isOn);
  QSizePolicy policy = sizePolicy();
  policy.setVerticalStretch(isOn ? 1 : 0);
  setSizePolicy(policy);
  updateGeometry();
  emit showExtendedStatusToggled(isOn);
}

void KxQRobotBox::handleWaitStarted(int waitType, int state)
{
  if (waitType == KxQRobotStatusData::WAIT)
    myWaitSeconds = state;
  else if (waitType == KxQRobotStatusData::PAUSE)
    myWaitSeconds = 0;
  updateStatusFields();
}

void KxQRobotBox::handleWaitComplete(int, int)
{
  myWaitSeconds = 0;
  updateStatusFields();
}

void KxQRobotBox::handleWaitRemainingChanged(int sec)
{
  myWaitSeconds = sec;
  updateStatusFields();
}

void KxQRobotBox::handleCopyCurrent()
{
  KxQLineEdit *lineEdit = qobject_cast<KxQLineEdit *>(myPopupMenu->ownerWidget());
  if (!KXQ_ASSERT(lineEdit != NULL, UNIT))
  {
    QApplication::beep();
    return;
  }
  if (QClipboard *clipboard = QApplication::clipboard())
    clipboard->setText(lineEdit->text(), QClipboard::Clipboard);
}

void KxQRobotBox::handleCopyAll()
{
  QString text;
  auto add = [&text](const QString &label, KxQLineEdit *field)
  {
    if (field != nullptr)
      text += label + QLatin1Char('\t') + field->text() + QLatin1Char('\n');
  };
  add(myStatusCaption, myStatusField);
  add(tr("Mode:"), myModeField);
  add(tr("X:"), myXField);
  add(tr("Y:"), myYField);
  add(tr("Heading:"), myHeadingField);
  add(tr("Velocity:"), myVelocityField);
  add(tr("Voltage:"), myVoltageField);
  if (QClipboard *clipboard = QApplication::clipboard())
    clipboard->setText(text, QClipboard::Clipboard);
}
