#ifndef FWEFILTEREDITORS_H
#define FWEFILTEREDITORS_H

#include <QMenu>
#include <QPointer>
#include <QRegExp>
#include <QStringList>
#include <QTime>
#include <QWidget>

class KxQComboBox;
class KxQDataStoreData;
class KxQSortFilterProxyModel;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QVBoxLayout;

/// The popup that edits one column's filter of a sort/filter proxy: the
/// title, "Clear", "(All)", the kind's controls, the row levels the filter
/// applies to, and OK and Cancel. Nothing reaches the proxy before OK.
class FWEFilterEditorBase : public QWidget
{
  Q_OBJECT

public:
  FWEFilterEditorBase(KxQSortFilterProxyModel *proxyModel, int column, const QString &title,
                      QWidget *parent = nullptr);
  ~FWEFilterEditorBase() override;

  int column() const { return myColumn; }
  /// A new menu holding the editor, loaded from the proxy's current filter.
  virtual QMenu *createMenu(QWidget *parent);
  QMenu *currentMenu() const { return myMenuPtr.data(); }
  QList<QCheckBox *> levelCheckBoxes() const { return myLevelCheckBoxes; }
  QCheckBox *allCheckBox() const { return myAllCheckBox; }
  QPushButton *resetButton() const { return myResetButton; }

  virtual void checkAll();
  virtual void uncheckAll();
  virtual bool isAllChecked();
  virtual bool isNoneChecked();
  virtual bool isNoLevelChecked();
  virtual void readFilter();
  virtual void writeFilter();
  virtual void setAllCheckState(int state);
  virtual void updateAllCheckState();

public slots:
  virtual void onAccepted();
  virtual void onRejected();

protected slots:
  void onResetClicked();
  void onAllClicked();
  void onApplyFilterClicked();
  /// Takes the editor back from the menu's action, so that it survives the menu.
  void releaseFromMenu();

protected:
  /// The kind's part of readFilter for a filter of another type than all
  /// or none, and of writeFilter for a partial one.
  virtual void loadKindFilter() = 0;
  virtual void storeKindFilter() = 0;

  QPointer<KxQSortFilterProxyModel> myProxyModelPtr;
  QPointer<QMenu> myMenuPtr;
  QPointer<QWidget> myHolderPtr;
  int myColumn;
  QList<QCheckBox *> myLevelCheckBoxes;
  QLabel *myTitleLabel;
  QPushButton *myResetButton;
  QCheckBox *myAllCheckBox;
  QFrame *myAllLine;
  QWidget *myOptionsContainer;
  QVBoxLayout *myOptionsLayout;
  QLabel *myLevelLabel;
};

/// One check box per value and "Include Empty Values".
class FWEListFilterEditor : public FWEFilterEditorBase
{
  Q_OBJECT

public:
  FWEListFilterEditor(KxQSortFilterProxyModel *proxyModel, int column, const QString &title,
                      const QStringList &values, QWidget *parent = nullptr);
  ~FWEListFilterEditor() override;

  QList<QCheckBox *> valueCheckBoxes() const { return myValueCheckBoxes; }
  QCheckBox *includeEmptyCheckBox() const { return myIncludeEmptyCheckBox; }

  void checkAll() override;
  void uncheckAll() override;
  bool isAllChecked() override;
  bool isNoneChecked() override;

protected slots:
  void onValueClicked();
  void onIncludeEmptyValuesClicked();

protected:
  void loadKindFilter() override;
  void storeKindFilter() override;

private:
  QStringList myValues;
  QList<QCheckBox *> myValueCheckBoxes;
  QCheckBox *myIncludeEmptyCheckBox;
};

/// A time-of-day range, with the server's current time at hand.
class FWETimeFilterEditor : public FWEFilterEditorBase
{
  Q_OBJECT

public:
  FWETimeFilterEditor(KxQSortFilterProxyModel *proxyModel, int column, const QString &title,
                      QWidget *parent = nullptr);
  ~FWETimeFilterEditor() override;

  virtual void setDataStoreData(QObject *dataStore);
  QTimeEdit *startEdit() const { return myStartEdit; }
  QTimeEdit *stopEdit() const { return myStopEdit; }
  QCheckBox *includeEmptyCheckBox() const { return myIncludeEmptyCheckBox; }
  QLabel *serverTimeLabel() const { return myServerTimeLabel; }

  void checkAll() override;
  void uncheckAll() override;
  bool isAllChecked() override;
  bool isNoneChecked() override;

protected slots:
  void onStartNowClicked();
  void onStopNowClicked();
  void onStartTimeChanged();
  void onStopTimeChanged();
  void onIncludeEmptyTimeClicked();
  void onDataStoreDataChanged();

protected:
  void loadKindFilter() override;
  void storeKindFilter() override;
  virtual void connectDataStore();
  virtual void disconnectDataStore();
  virtual void updateServerTime();

private:
  QPointer<KxQDataStoreData> myDataStoreDataPtr;
  QLabel *myServerTimeLabel;
  QPushButton *myStartNowButton;
  QPushButton *myStopNowButton;
  QTimeEdit *myStartEdit;
  QTimeEdit *myStopEdit;
  QCheckBox *myIncludeEmptyCheckBox;
};

/// A pattern with a history of earlier ones; "*" is everything, "(none)"
/// nothing; several values are separated by commas, semicolons or pipes.
class FWETextFilterEditor : public FWEFilterEditorBase
{
  Q_OBJECT

public:
  FWETextFilterEditor(KxQSortFilterProxyModel *proxyModel, int column, const QString &title,
                      QRegExp::PatternSyntax syntax, QWidget *parent = nullptr);
  ~FWETextFilterEditor() override;

  KxQComboBox *comboBox() const { return myComboBox; }
  QCheckBox *caseCheckBox() const { return myCaseCheckBox; }
  QStringList history() const { return myHistory; }

  void checkAll() override;
  void uncheckAll() override;
  bool isAllChecked() override;
  bool isNoneChecked() override;

protected slots:
  void onTextChanged();
  void onCaseSensitiveCheckBoxClicked();

protected:
  void loadKindFilter() override;
  void storeKindFilter() override;
  virtual void loadHistory();
  virtual void saveHistory();

private:
  QRegExp::PatternSyntax mySyntax;
  QStringList myHistory;
  KxQComboBox *myComboBox;
  QCheckBox *myCaseCheckBox;
};

/// An integer range.
class FWEValueFilterEditor : public FWEFilterEditorBase
{
  Q_OBJECT

public:
  FWEValueFilterEditor(KxQSortFilterProxyModel *proxyModel, int column, const QString &title,
                       int minMinimum, int minMaximum, int minStep, int maxMinimum, int maxMaximum,
                       int maxStep, QWidget *parent = nullptr);
  ~FWEValueFilterEditor() override;

  QSpinBox *minSpinBox() const { return myMinSpinBox; }
  QSpinBox *maxSpinBox() const { return myMaxSpinBox; }

  void checkAll() override;
  void uncheckAll() override;
  bool isAllChecked() override;
  bool isNoneChecked() override;

protected slots:
  void onMinValueChanged();
  void onMaxValueChanged();

protected:
  void loadKindFilter() override;
  void storeKindFilter() override;

private:
  QSpinBox *myMinSpinBox;
  QSpinBox *myMaxSpinBox;
};

#endif // FWEFILTEREDITORS_H
