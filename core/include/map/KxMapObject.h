#ifndef KXMAPOBJECT_H
#define KXMAPOBJECT_H

#include "base/KxLineSegment.h"
#include "base/KxPose.h"

#include <list>
#include <string>

class KxArgumentBuilder;

/// One positioned object of a map (a goal, dock, forbidden area, ...) as
/// given on one object line.
class KxMapObject
{
public:
  KxMapObject(const char *type, const KxPose &pose, const char *description, const char *fileName,
              const char *name, bool hasFromTo, const KxPose &fromPose, const KxPose &toPose);
  KxMapObject(const KxMapObject &other) = default;
  KxMapObject &operator=(const KxMapObject &other) = default;
  virtual ~KxMapObject() {}

  /// A new object from the arguments after the keyword, or null. Joins
  /// quoted arguments in args.
  static KxMapObject *createMapObject(KxArgumentBuilder *args);

  const char *getType() const { return myType.c_str(); }
  const char *getBaseType() const
  {
    return myBaseType.empty() ? myType.c_str() : myBaseType.c_str();
  }
  const char *getName() const { return myName.c_str(); }
  const char *getDescription() const { return myDescription.c_str(); }
  const char *getFileName() const { return myFileName.c_str(); }
  KxPose getPose() const { return myPose; }
  bool hasFromTo() const { return myHasFromTo; }
  KxPose getFromPose() const { return myFromPose; }
  KxPose getToPose() const { return myToPose; }
  std::list<KxLineSegment> getFromToSegments() const { return myEdges; }
  KxLineSegment getFromToSegment() const { return myFromToSegment; }

  int getIdFromFileName() const;
  void setDescription(const char *description);
  /// The line text after the keyword; built once.
  const char *toString() const;
  void log(const char *intro) const;
  bool operator<(const KxMapObject &other) const;

  /// Quoted-field forms: a double quote that would end the field early is
  /// written as an escape and read back as a double quote.
  static std::string encodeText(const std::string &text);
  static std::string decodeText(const std::string &text);

protected:
  std::string myType;
  std::string myBaseType;
  std::string myName;
  std::string myDescription;
  KxPose myPose;
  std::string myFileName;
  bool myHasFromTo;
  KxPose myFromPose;
  KxPose myToPose;
  std::list<KxLineSegment> myEdges;
  KxLineSegment myFromToSegment;
  mutable std::string myText;
};

#endif
