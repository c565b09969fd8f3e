#ifndef FWEROBOTMULTITABLE_H
#define FWEROBOTMULTITABLE_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQScrollView.h"

class KxQPopupMenu;

/// A scroll view holding up to four tables side by side; the number in use
/// follows the main window's details column count.
class FWERobotMultiTable : public KxQScrollView, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  explicit FWERobotMultiTable(QWidget *parent = nullptr);
  ~FWERobotMultiTable() override;

  int robotId() const override;
  KxQPopupMenu *bottomPopup() const { return myBottomPopup; }
  int columnCountInUse() const { return myColumnCount; }

  /// The details column count of the main window's preferences, kept to
  /// the tables that exist (1 without preferences).
  static int preferredColumnCount(int maxCount);

public slots:
  void setRobotId(int robotId) override;

protected slots:
  virtual void handleMainWindowPrefsChanged();
  virtual void handleSetColumnCount();
  virtual void updateBottomPopupActions();
  virtual void updateTables(int robotId) = 0;
  virtual int tableCount() = 0;

protected:
  int myRobotId = 0;
  int myMaxTableCount = 4;
  int myColumnCount = 0;
  KxQPopupMenu *myBottomPopup = nullptr;
};

#endif // FWEROBOTMULTITABLE_H
