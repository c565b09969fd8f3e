#ifndef FWEPANEJOBSUSERPREFS_H
#define FWEPANEJOBSUSERPREFS_H

#include "FWEWidgets/FWESortFilterTables.h"
#include "KxQCore/KxQUserPrefs.h"

#include <QHash>

class QTreeView;

/// The jobs table's column widths, sort column and order and its filters,
/// in "/Fleet/PaneJobs"; per-column keys carry the queue's settings index.
class FWEPaneJobsUserPrefs : public KxQUserPrefs, public FWESortFilterTables
{
  Q_OBJECT
  Q_INTERFACES(KxQHasSortFilterUserPrefs)

public:
  FWEPaneJobsUserPrefs(bool isRead, QObject *parent = nullptr, const char *name = nullptr);
  ~FWEPaneJobsUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual int sortIndicatorSection() const;
  virtual void setSortIndicatorSection(int section);
  virtual int sortIndicatorOrder() const;
  virtual void setSortIndicatorOrder(int order);
  virtual void saveColumnWidths(QTreeView *view);
  virtual void restoreColumnWidths(QTreeView *view);
  QHash<int, int> columnWidths() const { return myColumnWidths; }

public slots:
  QString settingsGroup() override;

private:
  int mySortIndicatorSection;
  int mySortIndicatorOrder;
  QHash<int, int> myColumnWidths;
};

#endif // FWEPANEJOBSUSERPREFS_H
