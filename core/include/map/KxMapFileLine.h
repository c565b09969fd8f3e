#ifndef KXMAPFILELINE_H
#define KXMAPFILELINE_H

#include <string>
#include <vector>

/// One written map-file line with its position in the writer's sequence.
class KxMapFileLine
{
public:
  KxMapFileLine() : myLineNum(0) {}
  KxMapFileLine(int lineNum, const std::string &text) : myLineNum(lineNum), myText(text) {}

  int getLineNum() const { return myLineNum; }
  const std::string &getText() const { return myText; }

  /// Child order: line number, then text.
  bool operator<(const KxMapFileLine &other) const
  {
    if (myLineNum != other.myLineNum)
      return myLineNum < other.myLineNum;
    return myText < other.myText;
  }
  bool operator==(const KxMapFileLine &other) const
  {
    return myLineNum == other.myLineNum && myText == other.myText;
  }

  int myLineNum;
  std::string myText;
};

/// A parent line and the child lines that travel with it.
class KxMapFileLineGroup
{
public:
  KxMapFileLineGroup() {}
  explicit KxMapFileLineGroup(const KxMapFileLine &parent) : myParentLine(parent) {}

  const KxMapFileLine &getParentLine() const { return myParentLine; }
  const std::vector<KxMapFileLine> &getChildLines() const { return myChildLines; }
  std::vector<KxMapFileLine> &getChildLines() { return myChildLines; }

  KxMapFileLine myParentLine;
  std::vector<KxMapFileLine> myChildLines;
};

/// Orders groups by parent text, byte-wise as unsigned characters.
class KxMapFileLineGroupCompare
{
public:
  virtual ~KxMapFileLineGroupCompare() {}
  bool operator()(const KxMapFileLineGroup &a, const KxMapFileLineGroup &b) const;
};

/// Orders groups by parent line number.
class KxMapFileLineGroupLineNumCompare
{
public:
  virtual ~KxMapFileLineGroupLineNumCompare() {}
  bool operator()(const KxMapFileLineGroup &a, const KxMapFileLineGroup &b) const
  {
    return a.myParentLine.myLineNum < b.myParentLine.myLineNum;
  }
};

#endif
