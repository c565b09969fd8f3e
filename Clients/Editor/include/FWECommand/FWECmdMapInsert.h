#ifndef FWECMDMAPINSERT_H
#define FWECMDMAPINSERT_H

#include "FWECommand/FWECommand.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QPolygon>
#include <QStringList>

class FWEMapInsertData;
class KxQCoordDataSubject;
class KxQMap;
class KxQMapData;

/// Base of the commands on an inserted map: turning the overlay and
/// merging it into the open map.
class FWECmdMapInsert : public FWECommand
{
public:
  ~FWECmdMapInsert() override;
  bool mergeWith(const QUndoCommand *other) override;
  virtual bool mergeValues(const FWECmdMapInsert *other);

protected:
  FWECmdMapInsert(QObject *insertData, const QString &text);
  QPointer<FWEMapInsertData> myMapInsertDataPtr;
};

class FWECmdMapInsertRotate : public FWECmdMapInsert
{
public:
  FWECmdMapInsertRotate(QObject *insertData, double angle);
  int id() const override { return 3091800; }
  bool mergeValues(const FWECmdMapInsert *other) override;
  void execute() override;
  void unexecute() override;
  double angle() const { return myAngle; }

private:
  double myAngle;
};

class FWECmdMapInsertSetRotation : public FWECmdMapInsert
{
public:
  FWECmdMapInsertSetRotation(QObject *insertData, double rotation);
  int id() const override { return 3091918; }
  bool mergeValues(const FWECmdMapInsert *other) override;
  void execute() override;
  void unexecute() override;

private:
  double myNewRotation;
  double myOldRotation;
};

class FWECmdMapInsertMerge : public FWECmdMapInsert
{
public:
  typedef QMap<QString, QPolygon> PointsMap;

  FWECmdMapInsertMerge(QObject *insertData, QObject *targetMap, const QStringList &scanTypes,
                       const PointsMap &pointsToAdd, const PointsMap &pointsToRemove,
                       const QList<KxQCoordDataSubject *> &objectsToAdd,
                       const QList<KxQCoordDataSubject *> &objectsToTakeOut);
  ~FWECmdMapInsertMerge() override;
  void execute() override;
  void unexecute() override;
  virtual bool hasMangledNames() const;
  virtual void mangleName(KxQCoordDataSubject *data, KxQMapData *targetMapData,
                          KxQMapData *sourceMapData);

private:
  bool checkTarget() const;
  void changeAllPoints(KxQMapData *mapData, bool isUndo);
  void finish();

  QPointer<KxQMap> myTargetMapPtr;
  QStringList myAllScanTypes;
  QStringList myNewScanTypes;
  PointsMap myPointsToAdd;
  PointsMap myPointsToRemove;
  QList<KxQCoordDataSubject *> myObjectsToAdd;
  QList<KxQCoordDataSubject *> myObjectsToTakeOut;
  bool myIsNamesChecked;
  bool myIsNamesMangled;
  bool myIsExecuted;
};

#endif // FWECMDMAPINSERT_H
