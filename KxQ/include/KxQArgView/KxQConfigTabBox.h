#ifndef KXQCONFIGTABBOX_H
#define KXQCONFIGTABBOX_H

#include <QIcon>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

class KxQAbstractIdentityProxyModel;
class KxQCheckBox;
class KxQConfigBox2;
class KxQConfigData;
class KxQConfigUserPrefs;
class KxQTabWidget;

/// A whole configuration in one tab per category, with one priority check
/// box for all; takes search results, failed parameters and selections to
/// their tab and brings the current tab back after a robot restart.
class KxQConfigTabBox : public QWidget
{
  Q_OBJECT

public:
  KxQConfigTabBox(int priorityLevel, KxQConfigData *configData, KxQConfigUserPrefs *prefs,
                  KxQAbstractIdentityProxyModel *undoProxyModel, QWidget *parent = nullptr);
  ~KxQConfigTabBox() override;

  virtual int defaultMaxPriority() const { return qMax(0, myPriorityLevel - 1); }
  virtual int extraPriority() const { return myPriorityLevel; }
  virtual bool isExtraPrioritySelected() const { return myIsExtraPrioritySelected; }
  virtual void findText(const QString &subString, int flags);
  virtual void selectParameter(const QString &name, const QString &userText,
                               const QString &paramPathText);
  virtual int maxShownPriorityOf(const QString &categoryName) const;

  void setConfigData(KxQConfigData *data);
  /// Whether a box applied the edit.
  bool setDataAtIndex(const QModelIndex &index, const QVariant &value, int role);
  void refreshSearchResults();
  void selectTabOfCategory(const QString &categoryName);
  void activateBox(int tabIndex, KxQConfigBox2 *box);

  KxQTabWidget *tabWidget() const { return myTabWidget; }
  KxQCheckBox *priorityCheckBox() const { return myPriorityCheckBox; }
  KxQConfigBox2 *boxOf(const QString &categoryName) const;
  KxQConfigBox2 *currentBox() const { return myCurrentConfigBox2; }
  int currentTabIndex() const { return myCurrentTabIndex; }

signals:
  void priorityChanged(bool isOn);

public slots:
  virtual void handleInitialized();
  virtual void handleConfigChanged();
  virtual void handlePriorityCheckBoxToggled(bool isOn);
  virtual void onSearchResultsSelectedChanged(QModelIndex index, QString categoryName,
                                              QString sectionName);

protected slots:
  virtual void handleSplitterMoved(int pos, int index);
  virtual void handleCurrentTabChanged(int index);
  virtual void handleConfigAboutToRestart(int restartType);
  virtual void handleStartupChanged(int state, QString subStateInfo, int secsToRestart);
  virtual void handlePriorityChanged(bool isOn);
  virtual void onParameterErrorHighlighted(QString categoryName);

protected:
  virtual void rememberCurrentTab();

private:
  void setCurrentTabIcon(int tabIndex);
  KxQAbstractIdentityProxyModel *newUndoProxyModel();

  int myPriorityLevel;
  QPointer<KxQConfigData> myConfigDataPtr;
  QPointer<KxQConfigUserPrefs> myPrefs;
  KxQTabWidget *myTabWidget;
  KxQCheckBox *myPriorityCheckBox;
  bool myIsExtraPrioritySelected;
  QMap<QString, KxQConfigBox2 *> myCategoryToConfigBoxMap;
  QString myRememberedTabTitle;
  int myCurrentTabIndex;
  QIcon myEmptyIcon;
  QIcon myCurrentTabIcon;
  QPointer<KxQAbstractIdentityProxyModel> myUndoProxyModel;
  KxQConfigBox2 *myCurrentConfigBox2;
};

#endif // KXQCONFIGTABBOX_H
