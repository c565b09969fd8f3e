#ifndef FWEEDITSEARCHDIALOGUSERPREFS_H
#define FWEEDITSEARCHDIALOGUSERPREFS_H

#include "FWECore/FWEDialogUserPrefs.h"

#include <QMap>

/// The search dialog's preferences: its geometry, whether the advanced
/// options are shown, the option flags and the result column widths.
class FWEEditSearchDialogUserPrefs : public FWEDialogUserPrefs
{
  Q_OBJECT

public:
  FWEEditSearchDialogUserPrefs(const QString &subGroup, bool isRead, QObject *parent = nullptr,
                               const char *name = nullptr);
  ~FWEEditSearchDialogUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;

  virtual bool isAdvancedShown();
  virtual void setAdvancedShown(bool isShown);
  virtual int optionsFlags();
  virtual void setOptionsFlags(int flags);
  QMap<int, int> columnWidths() const { return myColumnWidths; }
  void setColumnWidths(const QMap<int, int> &widths) { myColumnWidths = widths; }

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

private:
  bool myIsAdvancedShown = false;
  int myOptionsFlags = 0;
  QMap<int, int> myColumnWidths;
};

#endif // FWEEDITSEARCHDIALOGUSERPREFS_H
