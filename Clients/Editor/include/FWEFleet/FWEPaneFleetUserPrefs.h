#ifndef FWEPANEFLEETUSERPREFS_H
#define FWEPANEFLEETUSERPREFS_H

#include "FWEWidgets/FWESortFilterTables.h"
#include "KxQCore/KxQUserPrefs.h"

#include <QHash>
#include <QStringList>

class QSplitter;

/// The fleet pane's splitter sizes, the robot grid's filters and the
/// details its tiles show, in "/Fleet/PaneFleet". The grid has no row
/// levels.
class FWEPaneFleetUserPrefs : public KxQUserPrefs, public FWESortFilterTables
{
  Q_OBJECT
  Q_INTERFACES(KxQHasSortFilterUserPrefs)

public:
  FWEPaneFleetUserPrefs(bool isRead, QObject *parent = nullptr, const char *name = nullptr);
  ~FWEPaneFleetUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual void saveSplitterSizes(QSplitter *splitter);
  virtual void restoreSplitterSizes(QSplitter *splitter);
  virtual QStringList detailFields() const;
  virtual void setDetailFields(const QStringList &fields);

public slots:
  QString settingsGroup() override;

private:
  QHash<int, int> mySplitterSizes;
  QStringList myDetailFields;
};

#endif // FWEPANEFLEETUSERPREFS_H
