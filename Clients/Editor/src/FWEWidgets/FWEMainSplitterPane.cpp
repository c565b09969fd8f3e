#include "FWEWidgets/FWEMainSplitterPane.h"

#include "FWECore/FWEMainWindowServices.h"

#include <QFrame>

FWEMainSplitterPane::FWEMainSplitterPane(QWidget *ownerWindow, QWidget *parent, const char *name,
                                         Qt::WindowFlags f)
    : QWidget(parent, f), myOwnerWindow(ownerWindow), myRobotId(0)
{
  setObjectName(QString::fromUtf8(name != nullptr ? name : ""));
  connect(FWEMainWindowServices::builtWindow(), SIGNAL(replacingRobotId(int, int)), this,
          SLOT(replaceRobotId(int, int)), Qt::UniqueConnection);
}

FWEMainSplitterPane::~FWEMainSplitterPane() = default;

int FWEMainSplitterPane::robotId()
{
  return myRobotId;
}

QWidget *FWEMainSplitterPane::ownerWindow() const
{
  return myOwnerWindow.data();
}

void FWEMainSplitterPane::replaceRobotId(int, int) {}

void FWEMainSplitterPane::releaseFocus() {}

QFrame *FWEMainSplitterPane::createSeparatorLine()
{
  QFrame *line = new QFrame(this);
  line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  line->setLineWidth(1);
  line->setMidLineWidth(0);
  return line;
}

// fleetWindow() is defined beside the fleet window (FWEEditFleetWindow.cpp):
// the cast needs the class, which sits in a folder above this one.
