#ifndef FWECMDMAPPOSE_H
#define FWECMDMAPPOSE_H

#include "FWECommand/FWECmdMapItem.h"

#include <QPoint>
#include <QPointer>

class KxQMap;
class KxQPoseData;

/// Base of the commands on a pose: its position, heading and type.
class FWECmdMapPose : public FWECommand
{
public:
  ~FWECmdMapPose() override;
  bool mergeWith(const QUndoCommand *other) override;
  virtual void mergeFrom(const FWECmdMapPose *other) = 0;

protected:
  FWECmdMapPose(KxQMap *map, KxQPoseData *pose);
  bool isValid() const;
  void markEdited();
  QString poseText(const char *text) const;

  KxQMap *myMap;
  QPointer<KxQPoseData> myPoseDataPtr;
};

class FWECmdMapPoseSetPoint : public FWECmdMapPose
{
public:
  void execute() override;
  void unexecute() override;
  void mergeFrom(const FWECmdMapPose *other) override;

protected:
  FWECmdMapPoseSetPoint(KxQMap *map, KxQPoseData *pose);
  QPoint myNewPoint;
  QPoint myOldPoint;
};

class FWECmdMapPoseSetX : public FWECmdMapPoseSetPoint
{
public:
  FWECmdMapPoseSetX(KxQMap *map, KxQPoseData *pose, int x);
  int id() const override { return 3162400; }
};

class FWECmdMapPoseSetY : public FWECmdMapPoseSetPoint
{
public:
  FWECmdMapPoseSetY(KxQMap *map, KxQPoseData *pose, int y);
  int id() const override { return 3162500; }
};

class FWECmdMapPoseSetHeading : public FWECmdMapPose
{
public:
  FWECmdMapPoseSetHeading(KxQMap *map, KxQPoseData *pose, double heading);
  int id() const override { return 3160800; }
  void execute() override;
  void unexecute() override;
  void mergeFrom(const FWECmdMapPose *other) override;

private:
  double myNewHeading;
  double myOldHeading;
};

class FWECmdMapPoseSetHasHeading : public FWECmdMapPose
{
public:
  FWECmdMapPoseSetHasHeading(KxQMap *map, KxQPoseData *pose, bool hasHeading);
  int id() const override { return 3160808; }
  void execute() override;
  void unexecute() override;
  void mergeFrom(const FWECmdMapPose *other) override;

private:
  bool myNewHasHeading;
  bool myOldHasHeading;
};

class FWECmdMapPoseSetOptionalHeading : public FWECmdMapPose
{
public:
  FWECmdMapPoseSetOptionalHeading(KxQMap *map, KxQPoseData *pose, double heading, bool hasHeading);
  int id() const override { return 3161508; }
  void execute() override;
  void unexecute() override;
  void mergeFrom(const FWECmdMapPose *other) override;

private:
  double myNewHeading;
  double myOldHeading;
  bool myNewHasHeading;
  bool myOldHasHeading;
};

class FWECmdMapPoseSetType : public FWECmdMapPose
{
public:
  FWECmdMapPoseSetType(KxQMap *map, KxQPoseData *pose, const QString &newType);
  int id() const override { return -1; }
  bool mergeWith(const QUndoCommand *) override { return false; }
  void execute() override;
  void unexecute() override;
  void mergeFrom(const FWECmdMapPose *) override {}

private:
  struct State
  {
    QString type;
    int headingMode = 0;
    double heading = 0;
    bool hasHeading = true;
    std::unique_ptr<FWEParamList> params;
  };
  void apply(const State &state);

  State myNew;
  State myOld;
};

#endif // FWECMDMAPPOSE_H
