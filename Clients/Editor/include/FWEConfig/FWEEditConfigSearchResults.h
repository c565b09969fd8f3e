#ifndef FWEEDITCONFIGSEARCHRESULTS_H
#define FWEEDITCONFIGSEARCHRESULTS_H

#include "FWECore/FWEEditSearchResultsBase.h"
#include "KxQCore/KxQArgModelInterface.h"

#include <QItemSelection>
#include <QModelIndex>
#include <QPointer>
#include <QVariant>

#include "KxQArgModel/KxQArgConfigSearchResultProxyModel.h"
class KxQArgTreeView;
class KxQConfigData;
class QLabel;

/// The parameters a configuration search found, their counts, and the
/// steps through the hits; a picked row is selected in the window.
class FWEEditConfigSearchResults : public FWEEditSearchResultsBase
{
  Q_OBJECT

public:
  FWEEditConfigSearchResults(KxQConfigData *configData, QWidget *parent = nullptr);
  ~FWEEditConfigSearchResults() override;

  virtual void setConfigData(KxQConfigData *configData);
  KxQArgTreeView *treeView() const { return myTreeView; }
  QLabel *resultsLabel() const { return myResultsLabel; }
  KxQArgConfigSearchResultProxyModel *proxyModel() const { return myProxyModel.data(); }
  int currentPosition() const { return myCurrentPos; }
  const KxQArgModelInterface::KxQMatchedStringCollection &matches() const { return myMatches; }
  using FWEEditSearchResultsBase::handleFindText;

signals:
  void dialogSelectionChanged(QModelIndex index);
  void setDataFromDialog(QModelIndex index, QVariant value, int role);

public slots:
  void handleBeginSearch() override;
  void handleFindText(const QString &subString, int flags, bool isExpertParamsChecked) override;
  bool canGoToPrevious(int flags) override;
  void handleGoToPrevious(int flags) override;
  bool canGoToNext(int flags) override;
  void handleGoToNext(int flags) override;
  void handleGoToNextInSelection(int flags) override;
  virtual void onSetDataFromDialog(QModelIndex index, QVariant value, int role);
  QString getSearchString() const { return mySearchString; }

protected slots:
  virtual void handleHeaderSizeChange() {}
  virtual void handleSelectionChanged();
  virtual void onDialogSelectionChanged(QItemSelection selected, QItemSelection deselected);
  virtual void handleInitialized();
  virtual void handleConfigChanged() {}
  virtual void handleSaveSuccess() {}
  virtual void handleArgSelected(QString name, QString desc, QString paramTypeText,
                                 QString priorityText, QString userText, QString paramPathText);

protected:
  virtual KxQArgTreeView *createTreeView();

private:
  QModelIndex stepTo(bool isForward, bool isByRow);
  void goTo(int flags, bool isForward);
  void showMappedIndex(const QModelIndex &argIndex, bool isSelectRow);
  static bool isSameRow(const KxQArgMatchedStringData *a, const KxQArgMatchedStringData *b);

  QLabel *myResultsLabel;
  QWidget *myResultsContainer;
  KxQArgTreeView *myTreeView = nullptr;
  QPointer<KxQConfigData> myConfigDataPtr;
  QPointer<KxQArgConfigSearchResultProxyModel> myProxyModel;
  KxQArgModelInterface::KxQMatchedStringCollection myMatches;
  int myCurrentPos = -1;
  int myLastPos = -1;
  QString mySearchString;
  int myFlags = 0;
  bool myIsStepping = false;
};

#endif // FWEEDITCONFIGSEARCHRESULTS_H
