#ifndef FWEMAPITEMTYPESBOX_H
#define FWEMAPITEMTYPESBOX_H

#include <QPointer>
#include <QTreeWidgetItem>
#include <QWidget>

class FWEEditMapWindow;
class FWEMapInsertData;
class FWEMapInsertViewPrefs;
class FWEMapInserter;
class KxQCheckBox;
class KxQMapData;
class QTreeWidget;

/// The choice of what an advanced insert takes: one check row per item
/// type and per scan type of the inserted map, and two options. Every
/// change goes at once into the active map window's advanced insert
/// preferences.
class FWEMapItemTypesBox : public QWidget
{
  Q_OBJECT

public:
  /// A scan type row (the empty scan type for a map with at most one).
  class FWEScanCheckListItem : public QTreeWidgetItem
  {
  public:
    enum
    {
      ROW_TYPE = 1001
    };
    FWEScanCheckListItem(QTreeWidgetItem *parent, FWEMapItemTypesBox *box, const QString &text,
                         const QString &scanType);
    virtual void setOn(bool isOn);
    QString scanType() const { return myScanType; }

  private:
    FWEMapItemTypesBox *myTypesBox;
    QString myScanType;
  };

  /// An item type row.
  class FWETypeCheckListItem : public QTreeWidgetItem
  {
  public:
    enum
    {
      ROW_TYPE = 1002
    };
    FWETypeCheckListItem(QTreeWidgetItem *parent, FWEMapItemTypesBox *box, const QString &text,
                         const QString &typeName, bool isMapDataItem, const QPixmap &icon);
    virtual void setOn(bool isOn);
    QString typeName() const { return myTypeName; }
    bool isMapDataItem() const { return myIsMapDataItem; }

  private:
    FWEMapItemTypesBox *myTypesBox;
    QString myTypeName;
    bool myIsMapDataItem;
  };

  /// The parent row of several scan types.
  class FWEScanParentItem : public QTreeWidgetItem
  {
  public:
    enum
    {
      ROW_TYPE = 1003
    };
    FWEScanParentItem(QTreeWidgetItem *parent, const QString &text);
  };

  FWEMapItemTypesBox(QWidget *sourceWidget, QWidget *parent = nullptr, const char *name = nullptr,
                     Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEMapItemTypesBox() override;

  FWEMapInserter *mapInserter();
  bool isAnySelected() const { return myIsAnyTypeOn || myIsAnyScanOn; }
  QTreeWidget *listView() const { return myListView; }
  QTreeWidgetItem *rootItem() const { return myRootItem; }
  QList<FWETypeCheckListItem *> typeItems() const { return myTypeItems; }
  QList<FWEScanCheckListItem *> scanItems() const { return myScanItems; }
  KxQCheckBox *includeUserCheckBox() const { return myIncludeUserCheckBox; }
  KxQCheckBox *keepOverlappingCheckBox() const { return myKeepOverlappingCheckBox; }

signals:
  void anyTypeSelectionChange(bool isAnySelected);

public slots:
  void handleItemChanged(QTreeWidgetItem *item, int column);
  virtual void handleEditWindowActivated(QWidget *w);
  virtual void updateMapData();
  virtual void handleMapDataInitialized();
  virtual void handleRegisteredTypeChange();
  virtual void setMapItemTypeOn(const QString &mapItemType, bool isOn);
  virtual void setScanTypeOn(const QString &scanType, bool isOn);
  virtual void handleSelectAll();
  virtual void handleClearAll();
  virtual void handleShowUserItemsToggled(bool isOn);
  virtual void handleKeepOverlappingToggled(bool isOn);

private:
  void buildTree();
  FWETypeCheckListItem *addTypeRow(QTreeWidgetItem *parent, const QString &type, int renderHint);
  bool applyUserFilter(FWETypeCheckListItem *item);
  bool isVisibleTypeChecked();
  bool isVisibleScanChecked();
  void setAnyTypeOn(bool isOn, bool before);

  QPointer<FWEEditMapWindow> myEditWindow;
  QPointer<FWEMapInserter> myMapInserter;
  QPointer<FWEMapInsertData> myInsertData;
  QPointer<KxQMapData> myMapDataPtr;
  QPointer<FWEMapInsertViewPrefs> myMapViewUserPrefsPtr;
  QTreeWidget *myListView;
  QTreeWidgetItem *myRootItem;
  QList<FWETypeCheckListItem *> myTypeItems;
  QList<FWEScanCheckListItem *> myScanItems;
  KxQCheckBox *myIncludeUserCheckBox;
  KxQCheckBox *myKeepOverlappingCheckBox;
  int myColumn;
  bool myIsAnyTypeOn;
  bool myIsAnyScanOn;
};

#endif // FWEMAPITEMTYPESBOX_H
