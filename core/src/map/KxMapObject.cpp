#include "map/KxMapObject.h"

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
std::string stripped(const char *text)
{
  std::string s = text ? text : "";
  KxUtil::stripQuotes(&s);
  return s;
}

// Escapes understood inside quoted fields; everything else is literal.
struct Escape
{
  const char *code;
  char ch;
};
const Escape ESCAPES[] = {{"x22", '"'}, {"x5c", '\\'}, {"x0a", '\n'}, {"x0d", '\r'}};

const Escape *escapeAt(const std::string &text, size_t pos)
{
  if (text[pos] != '\\')
    return nullptr;
  for (const Escape &e : ESCAPES)
    if (text.compare(pos + 1, 3, e.code) == 0)
      return &e;
  return nullptr;
}
} // namespace

std::string KxMapObject::encodeText(const std::string &text)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
  {
    char c = text[i];
    bool escape = false;
    if (c == '"')
      // Only a quote followed by a separator would end the field early.
      escape = i + 1 < text.size() && isspace(static_cast<unsigned char>(text[i + 1]));
    else if (c == '\n' || c == '\r')
      escape = true;
    else if (c == '\\')
      escape = escapeAt(text, i) != nullptr;
    if (!escape)
    {
      out += c;
      continue;
    }
    char code[8];
    snprintf(code, sizeof(code), "\\x%02x", static_cast<unsigned char>(c));
    out += code;
  }
  return out;
}

std::string KxMapObject::decodeText(const std::string &text)
{
  if (text.find('\\') == std::string::npos)
    return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
  {
    const Escape *e = escapeAt(text, i);
    if (e != nullptr)
    {
      out += e->ch;
      i += 3;
    }
    else
      out += text[i];
  }
  return out;
}

KxMapObject::KxMapObject(const char *type, const KxPose &pose, const char *description,
                         const char *fileName, const char *name, bool hasFromTo,
                         const KxPose &fromPose, const KxPose &toPose)
    : myType(type ? type : ""), myName(name ? name : ""),
      myDescription(description ? description : ""), myPose(pose),
      myFileName(fileName ? fileName : ""), myHasFromTo(hasFromTo), myFromPose(fromPose),
      myToPose(toPose)
{
  if (myHasFromTo)
  {
    double a = myPose.getTh() * 3.1415927 / 180.0;
    double s = sin(a), c = cos(a);
    auto rotX = [&](double x, double y) { return x * c - y * s; };
    auto rotY = [&](double x, double y) { return x * s + y * c; };
    double fx = myFromPose.getX(), fy = myFromPose.getY();
    double tx = myToPose.getX(), ty = myToPose.getY();
    double px[4] = {rotX(fx, fy), rotX(tx, fy), rotX(tx, ty), rotX(fx, ty)};
    double py[4] = {rotY(fx, fy), rotY(tx, fy), rotY(tx, ty), rotY(fx, ty)};
    for (int i = 0; i < 4; ++i)
      myEdges.push_back(KxLineSegment(px[i], py[i], px[(i + 1) % 4], py[(i + 1) % 4]));
    myFromToSegment = KxLineSegment(fx, fy, tx, ty);
  }
  else
  {
    static const char suffix[] = "WithHeading";
    size_t pos = myType.rfind(suffix);
    if (pos != std::string::npos && pos != 0 && pos + sizeof(suffix) - 1 == myType.size())
      myBaseType = myType.substr(0, pos);
  }
}

KxMapObject *KxMapObject::createMapObject(KxArgumentBuilder *args)
{
  if (args == nullptr)
    return nullptr;
  if (args->getArgc() < 7)
  {
    KxLog::log(KxLog::Terse, "KxMapObject: 'Cairn:' insufficient arguments '%s'",
               args->getFullString());
    return nullptr;
  }
  args->compressQuoted(false);
  size_t argc = args->getArgc();
  if (argc < 7)
  {
    KxLog::log(KxLog::Terse, "KxMapObject: 'Cairn:' insufficient arguments '%s'",
               args->getFullString());
    return nullptr;
  }
  bool hasFromTo = argc >= 11;
  KxPose fromPose, toPose;
  if (hasFromTo)
  {
    bool ok[4];
    double v[4];
    for (size_t i = 0; i < 4; ++i)
      v[i] = args->getArgDouble(7 + i, &ok[i]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
      return nullptr;
    fromPose.set(v[0], v[1], 0);
    toPose.set(v[2], v[3], 0);
  }
  bool okX, okY, okTh;
  double x = args->getArgDouble(1, &okX);
  double y = args->getArgDouble(2, &okY);
  double th = args->getArgDouble(3, &okTh);
  if (!okX || !okY || !okTh)
    return nullptr;
  std::string description = decodeText(stripped(args->getArg(4)));
  std::string name = decodeText(stripped(args->getArg(6)));
  KxMapObject *object = new KxMapObject(args->getArg(0), KxPose(x, y, th), description.c_str(),
                                        args->getArg(5), name.c_str(), hasFromTo, fromPose, toPose);
  size_t descIndex = hasFromTo ? 11 : 7;
  if (argc > descIndex)
    object->setDescription(decodeText(stripped(args->getArg(descIndex))).c_str());
  return object;
}

int KxMapObject::getIdFromFileName() const
{
  if (myFileName == "ICON")
    return 0;
  if (myFileName.size() > 3 && myFileName.compare(0, 3, "ID=") == 0)
    return atoi(myFileName.c_str() + 3);
  return 0;
}

void KxMapObject::setDescription(const char *description)
{
  myDescription = description ? description : "";
  // The line text is made again with the new description.
  myText.clear();
}

const char *KxMapObject::toString() const
{
  if (!myText.empty())
    return myText.c_str();
  char heading[128];
  KxUtil::printValue(heading, sizeof(heading), "%f", myPose.getTh());
  char numbers[512];
  snprintf(numbers, sizeof(numbers), "%.0f %.0f %s", myPose.getX(), myPose.getY(), heading);
  myText.reserve(64 + myType.size() + myDescription.size() + myName.size() + myFileName.size());
  myText = myType;
  myText += ' ';
  myText += numbers;
  myText += " \"";
  myText += encodeText(myDescription);
  myText += "\" ";
  myText += myFileName;
  myText += " \"";
  myText += encodeText(myName);
  myText += '"';
  if (myHasFromTo)
  {
    char corners[512];
    snprintf(corners, sizeof(corners), " %.0f %.0f %.0f %.0f", myFromPose.getX(), myFromPose.getY(),
             myToPose.getX(), myToPose.getY());
    myText += corners;
  }
  return myText.c_str();
}

void KxMapObject::log(const char *intro) const
{
  std::string text;
  if (intro != nullptr && intro[0] != '\0')
  {
    text = intro;
    text += ' ';
  }
  text += "Cairn:";
  KxLog::log(KxLog::Terse, "%s%s", text.c_str(), toString());
}

bool KxMapObject::operator<(const KxMapObject &other) const
{
  const KxPose &mine = myHasFromTo ? myFromPose : myPose;
  const KxPose &theirs = other.myHasFromTo ? other.myFromPose : other.myPose;
  if (!(mine == theirs))
    return mine < theirs;
  if (myHasFromTo != other.myHasFromTo)
    return !myHasFromTo;
  int cmp = strcmp(myType.c_str(), other.myType.c_str());
  if (cmp != 0)
    return cmp < 0;
  if (myName.empty() != other.myName.empty())
    return myName.empty();
  if (!myName.empty())
  {
    cmp = strcmp(myName.c_str(), other.myName.c_str());
    if (cmp != 0)
      return cmp < 0;
  }
  if (!(myToPose == other.myToPose))
    return myToPose < other.myToPose;
  if (!myDescription.empty() || !other.myDescription.empty())
    return strcmp(myDescription.c_str(), other.myDescription.c_str()) < 0;
  // Near-identical objects keep their list order (the sort is stable), so
  // the same map always writes the same bytes.
  if (this != &other)
    KxLog::log(KxLog::Normal,
               "KxMapObject::operator<() two nearly identical objects cannot compare");
  return false;
}
