#ifndef KXQMAPLEGENDBOX_H
#define KXQMAPLEGENDBOX_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QPointer>
#include <QWidget>

class KxQMap;
class KxQMapPrototypeMgr;
class KxQMapView;
class QTreeWidget;
class QTreeWidgetItem;

/// The kinds of map objects that can appear in a map view, each with a
/// sample of its glyph and its description: one section for the view's
/// map, one for the current robot and, for a robot reached through a fleet
/// server, one for that server. Sections are rebuilt when their source
/// changes.
class KxQMapLegendBox : public QWidget, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  KxQMapLegendBox(KxQMapView *mapView, QWidget *parent = nullptr, const char *name = nullptr,
                  Qt::WindowFlags flags = Qt::WindowFlags(), bool isFollowCurrentRobot = true);
  ~KxQMapLegendBox() override;

  int robotId() const override;
  QTreeWidget *treeView() const { return myTreeView; }

public slots:
  /// Follows the activated window when it is a map view widget.
  virtual void handleWindowActivated(QWidget *widget);
  virtual void handleMapSet();
  virtual void handleMapDataSet();
  virtual void handleMapDataInitialized();
  virtual void handleRegisteredTypeChange();
  virtual void setMapView(KxQMapView *mapView);
  void setRobotId(int robotId) override;

private:
  void rebuildMapSection();
  void rebuildRobotSection();
  void addTypeRows(KxQMapPrototypeMgr *protoMgr, QTreeWidgetItem *parentItem);
  void removeSection(QTreeWidgetItem **section);

  int myRobotId;
  KxQMapView *myMapView;
  QPointer<QObject> myMapViewObject;
  QPointer<KxQMap> myMapPtr;
  QTreeWidget *myTreeView;
  QTreeWidgetItem *myMapSection;
  QTreeWidgetItem *myRobotSection;
  QTreeWidgetItem *myServerSection;
};

#endif // KXQMAPLEGENDBOX_H
