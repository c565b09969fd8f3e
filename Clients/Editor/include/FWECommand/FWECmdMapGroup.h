#ifndef FWECMDMAPGROUP_H
#define FWECMDMAPGROUP_H

#include "FWECommand/FWECmdMapItem.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMapItem.h"

#include <QList>
#include <QPointer>

class KxQCoordDataSubject;
class KxQMap;
class KxQMapGroup;

/// Base of the commands on a group: position, rotation, type, and making
/// a new group type from map objects.
class FWECmdMapGroup : public FWECommand
{
public:
  ~FWECmdMapGroup() override;
  bool mergeWith(const QUndoCommand *other) override;
  virtual bool mergeValues(const FWECmdMapGroup *other);

protected:
  FWECmdMapGroup(KxQMap *map, KxQGroupData *group);
  bool checkGroup() const;

  KxQMap *myMap;
  QPointer<KxQGroupData> myGroupDataPtr;
};

class FWECmdMapGroupCreatePrototype : public FWECmdMapGroup
{
public:
  FWECmdMapGroupCreatePrototype(KxQMap *map, const QString &groupName, const QString &description,
                                const QList<KxQCoordDataSubject *> &members, double anchorX,
                                double anchorY);
  ~FWECmdMapGroupCreatePrototype() override;
  int id() const override { return 3101000; }
  void execute() override;
  void unexecute() override;

  KxQGroupData *groupData() const { return myGroupDataPtr; }
  QList<KxQCoordDataSubject *> memberCopies() const { return myMemberCopies; }

private:
  QString myGroupName;
  QString myDescription;
  QList<KxQCoordDataSubject *> myMembers;
  QList<KxQCoordDataSubject *> myMemberCopies;
  /// The prototype item; the registry gets a copy of it on each execute,
  /// since it may replace what it is given.
  KxQMapGroup *myMapGroup;
  QPointer<KxQMapItem> myRegisteredItem;
  QString myDisplayName;
  double myAnchorX;
  double myAnchorY;
  bool myIsRegistered;
};

class FWECmdMapGroupSetPoint : public FWECmdMapGroup
{
public:
  bool mergeValues(const FWECmdMapGroup *other) override;
  void execute() override;
  void unexecute() override;

protected:
  FWECmdMapGroupSetPoint(KxQMap *map, KxQGroupData *group);
  int myNewX;
  int myNewY;
  int myOldX;
  int myOldY;
};

class FWECmdMapGroupSetX : public FWECmdMapGroupSetPoint
{
public:
  FWECmdMapGroupSetX(KxQMap *map, KxQGroupData *group, int x);
  int id() const override { return 3102400; }
};

class FWECmdMapGroupSetY : public FWECmdMapGroupSetPoint
{
public:
  FWECmdMapGroupSetY(KxQMap *map, KxQGroupData *group, int y);
  int id() const override { return 3102500; }
};

class FWECmdMapGroupSetRotation : public FWECmdMapGroup
{
public:
  FWECmdMapGroupSetRotation(KxQMap *map, KxQGroupData *group, double rotation);
  int id() const override { return 3102000; }
  bool mergeValues(const FWECmdMapGroup *other) override;
  void execute() override;
  void unexecute() override;

private:
  double myNewRotation;
  double myOldRotation;
};

class FWECmdMapGroupSetType : public FWECmdMapGroup
{
public:
  FWECmdMapGroupSetType(KxQMap *map, KxQGroupData *group, const QString &newType);
  void execute() override;
  void unexecute() override;

private:
  void apply(const QString &type, double rotation, const FWEParamList *params);

  QString myNewType;
  double myNewRotation;
  std::unique_ptr<FWEParamList> myNewParams;
  QString myOldType;
  double myOldRotation;
  std::unique_ptr<FWEParamList> myOldParams;
};

#endif // FWECMDMAPGROUP_H
