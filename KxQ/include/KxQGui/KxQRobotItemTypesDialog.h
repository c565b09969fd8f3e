#ifndef KXQROBOTITEMTYPESDIALOG_H
#define KXQROBOTITEMTYPESDIALOG_H

#include <QDialog>
#include <QPointer>
#include <QStringList>

class KxQActionsMap;
class KxQMapRobotPrototypeMgr;
class QLabel;
class QScrollArea;

/// A check box for each further kind of robot item the map can show, each
/// mirroring the map actions' show action of that kind both ways. The list
/// follows the robot of the map actions.
class KxQRobotItemTypesDialog : public QDialog
{
  Q_OBJECT

public:
  KxQRobotItemTypesDialog(const QString &caption, int robotId, KxQActionsMap *mapActions,
                          QWidget *parent = nullptr);
  ~KxQRobotItemTypesDialog() override;

  virtual void setMapActions(KxQActionsMap *mapActions);

  int robotId() const { return myRobotId; }
  QLabel *titleLabel() const { return myTitleLabel; }
  QScrollArea *scrollArea() const { return myScrollArea; }

  /// Takes out of the list the standard kinds and the cumulative partner of
  /// every current-reading kind.
  static void removeStandardTypes(QStringList *typeList, KxQMapRobotPrototypeMgr *protoMgr);

public slots:
  virtual void setRobotId(int robotId);

private:
  QPointer<KxQActionsMap> myMapActions;
  int myRobotId;
  QLabel *myTitleLabel;
  QScrollArea *myScrollArea;
};

#endif // KXQROBOTITEMTYPESDIALOG_H
