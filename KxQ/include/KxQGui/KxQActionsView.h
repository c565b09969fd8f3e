#ifndef KXQACTIONSVIEW_H
#define KXQACTIONSVIEW_H

#include "KxQGui/KxQActionSet.h"

#include <QMap>

class KxQAction;
class QAction;
class QActionGroup;
class QMainWindow;

/// The main window's view settings: the unit of coordinates and lengths
/// (one exclusive group) and whether tool buttons show their labels.
class KxQActionsView : public KxQActionSet
{
  Q_OBJECT

public:
  explicit KxQActionsView(QMainWindow *parent);
  ~KxQActionsView() override;

  QAction *createCoordDisplayActions(int coordDisplay);
  QAction *createToolbarLabelsAction();

public slots:
  virtual void handleShowLabelsToggled(bool isOn);
  virtual void handleCoordDisplay(bool isOn, int coordDisplay);

protected slots:
  virtual void handleToolButtonStyleChanged(Qt::ToolButtonStyle toolButtonStyle);

private:
  QMainWindow *myMainWindow;
  KxQAction *myLabelsAction;
  QActionGroup *myActionGroup;
  QMap<int, QAction *> myCoordActions;
};

#endif // KXQACTIONSVIEW_H
