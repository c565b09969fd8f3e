#ifndef FWEMAPVIEWMOUSEGOALPICKHANDLER_H
#define FWEMAPVIEWMOUSEGOALPICKHANDLER_H

#include "FWEMap/FWEMapViewMouseItemPickHandler.h"

class KxQGoalData;
class KxQMapItem;

/// Lets the user choose a goal on the map: the goal under the pointer is
/// highlighted, and a press (or a double-click) on it makes the map view
/// announce its name.
class FWEMapViewMouseGoalPickHandler : public FWEMapViewMouseItemPickHandler
{
  Q_OBJECT

public:
  FWEMapViewMouseGoalPickHandler(QObject *view, int button, int state, QObject *parent = nullptr,
                                 const char *name = nullptr);
  ~FWEMapViewMouseGoalPickHandler() override;

  bool isSingleClick() const { return myIsSingleClick; }
  KxQGoalData *goal() const;

public slots:
  virtual void setSingleClick(bool isSingleClick);
  void handleMouseMoved(const QPoint &pt, int state, int buttons) override;
  void handleMousePressed(const QPoint &pt, int state, int button) override;
  void handleMouseReleased(const QPoint &pt, int state, int button) override;
  void handleMouseDoubleClicked(const QPoint &pt, int state, int button) override;

private:
  void pickGoal();

  bool myIsSingleClick;
  bool myIsPressed;
  QPointer<KxQGoalData> myGoalPtr;
  QPointer<KxQMapItem> myGoalItemPtr;
};

#endif // FWEMAPVIEWMOUSEGOALPICKHANDLER_H
