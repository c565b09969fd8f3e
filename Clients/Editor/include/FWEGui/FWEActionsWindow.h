#ifndef FWEACTIONSWINDOW_H
#define FWEACTIONSWINDOW_H

#include "KxQGui/KxQActionSet.h"

class KxQAction;

/// Arranges the main window's edit windows: cascaded, tiled or tabbed.
class FWEActionsWindow : public KxQActionSet
{
  Q_OBJECT

public:
  explicit FWEActionsWindow(QObject *parent);
  ~FWEActionsWindow() override;

  KxQAction *cascadeAction();
  KxQAction *tabAction();
  KxQAction *tileAction();

public slots:
  virtual void handleEditWindowActivated(QWidget *window);
  virtual void handleTab();
  virtual void handleCascade();
  virtual void handleTile();

private:
  void storeArrangement(bool isTabbed);

  KxQAction *myCascadeAction = nullptr;
  KxQAction *myTabAction = nullptr;
  KxQAction *myTileAction = nullptr;
};

#endif // FWEACTIONSWINDOW_H
