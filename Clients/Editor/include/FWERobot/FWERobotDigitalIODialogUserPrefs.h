#ifndef FWEROBOTDIGITALIODIALOGUSERPREFS_H
#define FWEROBOTDIGITALIODIALOGUSERPREFS_H

#include "FWECore/FWEDialogUserPrefs.h"

#include <QHash>

class QSplitter;

/// The digital I/O dialog's geometry and the sizes of its splitter panes.
class FWERobotDigitalIODialogUserPrefs : public FWEDialogUserPrefs
{
  Q_OBJECT

public:
  FWERobotDigitalIODialogUserPrefs(const QString &subGroup, bool isRead, QObject *parent = nullptr,
                                   const char *name = nullptr);
  ~FWERobotDigitalIODialogUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;

  virtual void saveSplitterSizes(QSplitter *splitter);
  virtual void restoreSplitterSizes(QSplitter *splitter);
  QHash<int, int> splitterSizes() const { return mySplitterSizes; }

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

private:
  QHash<int, int> mySplitterSizes;
};

#endif // FWEROBOTDIGITALIODIALOGUSERPREFS_H
