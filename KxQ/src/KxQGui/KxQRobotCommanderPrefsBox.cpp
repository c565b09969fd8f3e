#include "KxQGui/KxQRobotCommanderPrefsBox.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLabelSlider.h"
#include "KxQGui/KxQSlider.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommanderUserPrefs.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>

namespace
{
KxQRobotCommander *currentCommander()
{
  const int id = KxQEnv::getIt()->currentRobotId();
  KxQRobotToolkit *toolkit = id == KxQ::NULL_ROBOT_ID ? nullptr : KxQRobotToolkit::getIt(id);
  return toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
}
} // namespace

KxQRobotCommanderPrefsBox::KxQRobotCommanderPrefsBox(KxQRobotCommanderUserPrefs *prefs,
                                                     QWidget *parent, const char *name)
    : KxQUserPrefsBox(prefs, parent, name), myForwardSlider(nullptr), myReverseSlider(nullptr),
      myTurnSlider(nullptr), myThrottleSlider(nullptr)
{
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  KxQRobotCommanderUserPrefs *copy = prefs;
  if (copy == nullptr)
  {
    KxQRobotCommanderUserPrefs *target = qobject_cast<KxQRobotCommanderUserPrefs *>(targetPrefs());
    if (target == nullptr)
      return;
    copy = new KxQRobotCommanderUserPrefs(false, this);
    copy->setPrefs(target);
    KxQUserPrefsBox::setUserPrefs(copy);
  }

  KxQRobotCommander *commander = currentCommander();
  QFrame *frame = new QFrame(this);
  frame->setFrameShape(QFrame::NoFrame);
  QVBoxLayout *frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  frameLayout->setSpacing(0);
  layout()->addWidget(frame);

  if (commander != nullptr && commander->isCommandAvailable(KxQRobotCommands::RATIO_DRIVE))
  {
    QWidget *row = new QWidget(frame);
    QHBoxLayout *rowLayout = new QHBoxLayout(row);
    rowLayout->setSpacing(6);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(new KxQLabel(tr("Robot Speed (% of max): "), row));
    myThrottleSlider = new KxQLabelSlider(0, 100, 10, copy->keyThrottleRatio(), Qt::Horizontal, row,
                                          "ThrottleSlider");
    rowLayout->addWidget(myThrottleSlider);
    frameLayout->addWidget(row);
    adjustSize();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    static_cast<QBoxLayout *>(layout())->addStretch();
  }
  else
  {
    QGroupBox *group = new QGroupBox(tr("Arrow Key Robot Velocities (mm/sec)"), frame);
    QVBoxLayout *groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(0);
    groupLayout->setContentsMargins(6, 6, 6, 6);
    QGridLayout *grid = new QGridLayout();
    grid->setSpacing(6);
    groupLayout->addLayout(grid);
    struct Row
    {
      QString label;
      int maximum;
      int pageStep;
      int value;
      const char *name;
      KxQLabelSlider **slider;
    };
    const Row rows[3] = {
        {tr("Forward:"), 500, 50, copy->forwardKeyVelocity(), "ForVelSlider", &myForwardSlider},
        {tr("Reverse:"), 400, 40, copy->reverseKeyVelocity(), "RevVelSlider", &myReverseSlider},
        {tr("Turning:"), 400, 40, copy->turnKeyVelocity(), "TurnVelSlider", &myTurnSlider}};
    for (int i = 0; i < 3; ++i)
    {
      grid->addWidget(new KxQLabel(rows[i].label, group), i, 0);
      *rows[i].slider = new KxQLabelSlider(0, rows[i].maximum, rows[i].pageStep, rows[i].value,
                                           Qt::Horizontal, group, rows[i].name);
      grid->addWidget(*rows[i].slider, i, 1);
    }
    grid->addWidget(new KxQLabel(QString(), group), 3, 0);
    grid->setRowStretch(3, 3);
    grid->setColumnStretch(1, 3);
    frameLayout->addWidget(group);
  }
  adjustSize();
  bindPrefs(copy);
}

KxQRobotCommanderPrefsBox::~KxQRobotCommanderPrefsBox() = default;

QString KxQRobotCommanderPrefsBox::title()
{
  return tr("&Keyboard");
}

KxQUserPrefs *KxQRobotCommanderPrefsBox::targetPrefs()
{
  KxQRobotCommander *commander = currentCommander();
  return commander != nullptr ? commander->userPrefs(true) : nullptr;
}

KxQRobotCommanderUserPrefs *KxQRobotCommanderPrefsBox::commanderPrefs()
{
  return qobject_cast<KxQRobotCommanderUserPrefs *>(userPrefs());
}

void KxQRobotCommanderPrefsBox::setUserPrefs(KxQUserPrefs *prefs)
{
  bindPrefs(qobject_cast<KxQRobotCommanderUserPrefs *>(prefs));
}

void KxQRobotCommanderPrefsBox::bindPrefs(KxQRobotCommanderUserPrefs *prefs)
{
  KxQLabelSlider *sliders[4] = {myForwardSlider, myReverseSlider, myTurnSlider, myThrottleSlider};
  if (!myBoundPrefs.isNull())
    for (KxQLabelSlider *slider : sliders)
      if (slider != nullptr)
        disconnect(slider->slider(), nullptr, myBoundPrefs.data(), nullptr);
  myBoundPrefs = prefs;
  KxQUserPrefsBox::setUserPrefs(prefs);
  using Getter = int (KxQRobotCommanderUserPrefs::*)();
  using Setter = void (KxQRobotCommanderUserPrefs::*)(int);
  const Getter getters[4] = {&KxQRobotCommanderUserPrefs::forwardKeyVelocity,
                             &KxQRobotCommanderUserPrefs::reverseKeyVelocity,
                             &KxQRobotCommanderUserPrefs::turnKeyVelocity,
                             &KxQRobotCommanderUserPrefs::keyThrottleRatio};
  const Setter setters[4] = {&KxQRobotCommanderUserPrefs::setForwardKeyVelocity,
                             &KxQRobotCommanderUserPrefs::setReverseKeyVelocity,
                             &KxQRobotCommanderUserPrefs::setTurnKeyVelocity,
                             &KxQRobotCommanderUserPrefs::setKeyThrottleRatio};
  for (int i = 0; i < 4; ++i)
  {
    if (sliders[i] == nullptr)
      continue;
    KxQSlider *slider = sliders[i]->slider();
    if (prefs == nullptr)
    {
      slider->setValue(0);
      continue;
    }
    slider->setValue((prefs->*getters[i])());
    connect(slider, &QSlider::valueChanged, prefs, setters[i]);
  }
  setEnabled(prefs != nullptr);
}
