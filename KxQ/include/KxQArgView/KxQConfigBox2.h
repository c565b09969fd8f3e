#ifndef KXQCONFIGBOX2_H
#define KXQCONFIGBOX2_H

#include <QItemSelection>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class KxQAbstractIdentityProxyModel;
class KxQArgConfigProxyModel;
class KxQArgTreeView;
class KxQCheckBox;
class KxQConfigData;
class KxQConfigUserPrefs;
class KxQFilterPriorityProxyModel;
class KxQListBox;
class KxQScrollLabel;
class QFrame;
class QGridLayout;
class QLabel;
class QListWidgetItem;
class QSplitter;
class QTimer;

/// Edits one category of a configuration (or, without category, the
/// sections of all categories): a section list, the section's parameters
/// in a tree behind the category and priority filters, and a description
/// pane. Follows search results and failed saves to their row.
class KxQConfigBox2 : public QWidget
{
  Q_OBJECT

public:
  KxQConfigBox2(const QString &categoryName, int extraPriority, bool allSections,
                KxQConfigData *configData, KxQConfigUserPrefs *prefs, QObject *undoProxyModel,
                QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQConfigBox2() override;

  virtual QString categoryName() const { return myCategoryName; }
  virtual int maxShownPriority() const { return myMaxShownPriority; }
  virtual int extraPriority() const { return myExtraPriority; }
  virtual bool isExtraPrioritySelected() const { return myIsExtraPrioritySelected; }
  virtual KxQConfigData *configData() const;
  virtual void setConfigData(KxQConfigData *data);
  /// Whether the configuration is large enough that boxes build their views
  /// a loop turn each (KxQWidgetTurns) instead of all at once.
  static bool isBuiltInTurns(KxQConfigData *data);
  virtual QString currentSectionName() const { return myCurrentSectionName; }
  virtual QString currentParamName() const;
  virtual void findText(const QString &subString, int flags);
  virtual void selectParameter(const QString &name, const QString &userText,
                               const QString &paramPathText);

  void selectSection(const QString &sectionName);
  void selectIndex(const QModelIndex &configIndex, const QString &sectionName);
  bool setDataAtIndex(const QModelIndex &configIndex, const QVariant &value, int role);
  void setActive(bool active);
  void refreshSearchResults();
  void checkParamDescColumnWidth();
  void restoreSectionFromPrefs();
  void showSelectedOrFirstParam(const QModelIndex &sectionIndex);
  int sectionListWidth() const;
  void setSectionListMinimumWidth(int width);
  QList<int> splitterSizes() const;
  void setSplitterSizes(const QList<int> &sizes);

  KxQCheckBox *priorityCheckBox() const { return myPriorityCheckBox; }
  KxQListBox *sectionListBox() const { return mySectionListBox; }
  KxQArgTreeView *treeView() const { return myTreeView; }
  QSplitter *mainSplitter() const { return myMainSplitter; }
  QLabel *nameLabel() const { return myNameLabel; }
  KxQScrollLabel *descriptionLabel() const { return myDescLabel; }
  KxQFilterPriorityProxyModel *priorityFilter() const { return myPriorityFilter; }
  KxQArgConfigProxyModel *categoryFilter() const { return myArgConfigProxyModelFilterCategory; }
  KxQAbstractIdentityProxyModel *undoProxyModel() const { return myUndoProxyModel; }
  bool isRowsInserting() const { return myIsRowsInserting; }

signals:
  void splitterMoved(int pos, int index);
  void parameterErrorHighlighted(QString categoryName);
  void priorityChanged(bool isChecked);
  void searchResultsSelectedChanged(QModelIndex index, QString categoryName, QString sectionName);

public slots:
  virtual void onParamDescColumnWidthChanged(int newWidth);
  virtual void setEditable(bool isEditable);
  virtual void handleInitialized();
  virtual void handleMapDataLoaded(const QString &mapName, bool isReload);
  virtual void handleMapDataInit();
  virtual void handleSaveFailure(QString paramName, QString extraInfo);
  virtual void handlePriorityCheckBoxToggled(bool isOn);

protected slots:
  virtual void onItemClicked(QListWidgetItem *item);
  virtual void onItemSelectionChanged();
  virtual void onSearchResultsSelectedChanged(QModelIndex index, QString searchString);
  virtual void onDialogSelectionChanged(QItemSelection selected, QItemSelection deselected);
  virtual void onMainSplitterMoved(int pos, int spliterId);
  virtual bool onClicked(QModelIndex clickedIndex);
  virtual void onRowsAboutToBeInserted(QModelIndex parent, int start, int end);
  virtual void onRowsInserted(QModelIndex parent, int start, int end);
  virtual void handleArgSelected(QString name, QString desc, QString paramTypeText,
                                 QString priorityText, QString userText, QString paramPathText);
  virtual void handleArgSelectionCleared();
  virtual void onArgExpanded(QModelIndex index);
  void onRowTimerExpired();

protected:
  virtual QModelIndex mapFromConfigData(const QModelIndex &index);
  virtual void showSearchResult(const QModelIndex &viewIndex, const QString &searchString);
  virtual void fillSectionList();
  virtual void fillCategoryList();
  virtual void setCurrentSection(const QString &sectionName);
  virtual void showCurrentSection(int row);

private:
  /// The steps of handleInitialized: the filters, the view and its columns.
  void attachView();
  /// The steps after the sizing of the columns.
  void finishAttachView();
  void giveFocus(QWidget *widget);
  QListWidgetItem *findItem(const QString &text) const;
  /// Makes the item current, shows its section and names it current.
  void showSectionItem(QListWidgetItem *item, const QString &sectionName);
  void showFirstSection();

  QString myCategoryName;
  int myExtraPriority;
  bool myIsAllSections;
  QPointer<KxQConfigData> myConfigDataPtr;
  QPointer<KxQConfigUserPrefs> myPrefs;
  bool myIsExtraPrioritySelected;
  int myMaxShownPriority;
  QString myCurrentSectionName;
  int myCurrentSectionRow;
  /// Counts the attachments: a sizing left from an earlier one is dropped.
  int myAttachCount = 0;
  QStringList myCategoryList;
  QMap<QString, int> mySectionPositions;
  bool myIsRowsInserting;
  QTimer *myRowInsertedTimer;
  bool myIsDescPaneOpened;
  KxQAbstractIdentityProxyModel *myUndoProxyModel;

  QGridLayout *myLayout;
  KxQCheckBox *myPriorityCheckBox;
  KxQListBox *mySectionListBox;
  QLabel *myParamsLabel;
  KxQArgTreeView *myTreeView;
  KxQFilterPriorityProxyModel *myPriorityFilter;
  KxQArgConfigProxyModel *myArgConfigProxyModelFilterCategory;
  QSplitter *myMainSplitter;
  QSplitter *mySecondarySplitter;
  QFrame *myDescFrame;
  QLabel *myNameLabel;
  KxQScrollLabel *myDescLabel;
};

#endif // KXQCONFIGBOX2_H
