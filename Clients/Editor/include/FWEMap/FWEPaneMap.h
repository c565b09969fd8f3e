#ifndef FWEPANEMAP_H
#define FWEPANEMAP_H

#include "FWEGui/FWEMainSplitterPane.h"

#include <QPointer>

class FWEMapView;
class FWEToolBarEditableMap;
class KxQToolBarMapPan;
class KxQMap;
class QSplitter;
class QToolBar;

/// The pane that holds a map window's map view, with its tool bar above;
/// the view carries a selection decorator of each kind.
class FWEPaneMap : public FWEMainSplitterPane
{
  Q_OBJECT

public:
  FWEPaneMap(QWidget* mapWindow, QSplitter* parent, const char* name, int flags);
  ~FWEPaneMap() override;

  virtual void setMap(KxQMap* map);
  /// Shows the whole map once it is there.
  virtual void polishView();
  virtual void setRobotItemsVisible(int robotId, bool isVisible);
  FWEMapView* mapViewWidget() const;
  QToolBar* toolBar() const;
  /// The map tool bar, made once the window's map view exists.
  FWEToolBarEditableMap* mapToolBar() const;
  virtual void createToolBar();

public slots:
  void setInitialFocus() override;
  void releaseFocus() override;
  /// The tool bar follows the robot shown in the window's robot pane.
  virtual void handleRobotIdOfMiniVigiluxChanged(int prevRobotId, int newRobotId);
  /// The Pan toggle shows and hides the pan palette, made on first use.
  virtual void handlePanPaletteToggled(bool isOn);

private:
  void fitView();
  void addDecorators();

  QPointer<FWEMapView> myMapView;
  QToolBar* myToolBar;
  QPointer<QWidget> myMapWindowPtr;
  QPointer<KxQToolBarMapPan> myPanPalette;
  bool myIsFitPending;
};

#endif // FWEPANEMAP_H
