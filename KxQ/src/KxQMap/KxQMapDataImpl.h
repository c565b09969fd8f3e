#ifndef KXQMAPDATAIMPL_H
#define KXQMAPDATAIMPL_H

// The private record of KxQMapData, shared by the files that make it up.

#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapScan.h"
#include "KxQMap/KxQMapScanFileInfo.h"
#include "KxQTaskModel/KxQGoalTaskData.h"

#include "base/KxUtil.h"
#include "platform/KxHeapTrim.h"

#include <QHash>
#include <QMap>
#include <QPointer>

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace KxQMapDataDetail
{
constexpr const char *UNIT = "KxQMap/KxQMapData";
typedef std::lock_guard<KxQDataSubject> Guard;
typedef std::unique_lock<KxQDataSubject> Lock;

/// Scan type names compare without regard to case.
struct NoCaseLess
{
  bool operator()(const std::string &a, const std::string &b) const
  {
    return KxUtil::compareNoCase(a, b) < 0;
  }
};

inline std::string key(const QString &text)
{
  // Type names are plain ASCII: made without the UTF-8 buffer.
  const QChar *chars = text.constData();
  const int size = text.size();
  std::string result(size_t(size), '\0');
  for (int i = 0; i < size; ++i)
  {
    const ushort c = chars[i].unicode();
    if (c >= 0x80)
      return text.toUtf8().toStdString();
    result[size_t(i)] = char(c);
  }
  return result;
}

inline ushort asciiLower(ushort c)
{
  return c >= 'A' && c <= 'Z' ? ushort(c + ('a' - 'A')) : c;
}

/// A name that compares as its lower case. A plain ASCII name is kept as
/// given (most tags: no lower-case copy per object), any other in lower
/// case; both compare and hash by ASCII letters folded, which for such
/// keys is the same as comparing the lower-case texts.
struct NameKey
{
  QString text;

  static NameKey of(const QString &name)
  {
    for (const QChar c : name)
      if (c.unicode() >= 0x80)
        return NameKey{name.toLower()};
    return NameKey{name};
  }
  /// The text's ASCII letters in lower case, in place.
  static void lowerAscii(QString *text)
  {
    for (int i = 0; i < text->size(); ++i)
    {
      const ushort c = text->at(i).unicode();
      if (c >= 'A' && c <= 'Z')
        (*text)[i] = QChar(asciiLower(c));
    }
  }
};

inline bool operator==(const NameKey &a, const NameKey &b)
{
  const int size = a.text.size();
  if (size != b.text.size())
    return false;
  const QChar *x = a.text.constData();
  const QChar *y = b.text.constData();
  for (int i = 0; i < size; ++i)
    if (asciiLower(x[i].unicode()) != asciiLower(y[i].unicode()))
      return false;
  return true;
}

inline uint qHash(const NameKey &key, uint seed = 0)
{
  uint h = seed;
  const QChar *chars = key.text.constData();
  for (int i = 0; i < key.text.size(); ++i)
    h = 31 * h + asciiLower(chars[i].unicode());
  return h;
}

/// The numbers in use after one stem of numbered names ("goal12": stem
/// "goal", 12), kept as runs of consecutive numbers so that the next free
/// number after any start is found at once.
class NumberedNames
{
public:
  /// Splits a lower-case name into its stem and the decimal number that
  /// ends it; false for a name that ends in no digit, in a number with a
  /// leading zero or in one too large to count.
  static bool split(const QString &name, QString *stem, qint64 *number)
  {
    int at = name.size();
    while (at > 0 && name.at(at - 1) >= QLatin1Char('0') && name.at(at - 1) <= QLatin1Char('9'))
      --at;
    const int digits = name.size() - at;
    if (digits < 1 || digits > 18 || name.at(at) == QLatin1Char('0'))
      return false;
    *stem = name.left(at);
    *number = name.midRef(at).toLongLong();
    return true;
  }

  bool isEmpty() const { return myRuns.empty(); }

  void add(qint64 number)
  {
    // One walk of the tree: the run after the number and the one before
    // it say all (a map's names come in text order, not in runs).
    const auto after = myRuns.upper_bound(number);
    auto before = after;
    const bool hasBefore = after != myRuns.begin();
    if (hasBefore)
      --before;
    // A number in use already only counts once more.
    if (hasBefore && before->second >= number)
    {
      ++myRepeats[number];
      return;
    }
    const bool joinsBefore = hasBefore && before->second == number - 1;
    const bool joinsAfter = after != myRuns.end() && after->first == number + 1;
    if (joinsBefore && joinsAfter)
    {
      before->second = after->second;
      myRuns.erase(after);
    }
    else if (joinsBefore)
      before->second = number;
    else if (joinsAfter)
    {
      const qint64 last = after->second;
      myRuns.emplace_hint(myRuns.erase(after), number, last);
    }
    else
      myRuns.emplace_hint(after, number, number);
  }

  void remove(qint64 number)
  {
    auto repeat = myRepeats.find(number);
    if (repeat != myRepeats.end())
    {
      if (--repeat->second <= 0)
        myRepeats.erase(repeat);
      return;
    }
    auto run = myRuns.upper_bound(number);
    if (run == myRuns.begin())
      return;
    --run;
    const qint64 first = run->first;
    const qint64 last = run->second;
    if (last < number)
      return;
    myRuns.erase(run);
    if (first < number)
      myRuns[first] = number - 1;
    if (number < last)
      myRuns[number + 1] = last;
  }

  /// The first number from start on that is not in use.
  qint64 firstFree(qint64 start) const
  {
    auto run = myRuns.upper_bound(start);
    if (run == myRuns.begin())
      return start;
    --run;
    return run->second >= start ? run->second + 1 : start;
  }

private:
  /// How many more names than one use a number (most use it once).
  std::unordered_map<qint64, int> myRepeats;
  /// First number of a run -> its last.
  std::map<qint64, qint64> myRuns;
};
} // namespace KxQMapDataDetail

/// Points a map lent to a reader on another thread: where they lie in the
/// map's records until they are copied, by the reader or, before the map
/// changes them, by the map (under the mutex either way).
struct KxQMapLentPoints
{
  struct Lent
  {
    const QPoint *data = nullptr;
    size_t count = 0;
  };

  /// The copies made of the points lent, once (the mutex held).
  void copy()
  {
    if (isCopied)
      return;
    copies.resize(lent.size());
    for (size_t i = 0; i < lent.size(); ++i)
      copies[i].assign(lent[i].data, lent[i].data + lent[i].count);
    lent.clear();
    isCopied = true;
  }

  /// The reader's one read (the mutex held): the points where they are,
  /// then none kept and none to copy.
  template <class Read>
  void readAndRelease(Read read)
  {
    if (isCopied)
      for (size_t i = 0; i < copies.size(); ++i)
        read(i, copies[i].data(), copies[i].size());
    else
      for (size_t i = 0; i < lent.size(); ++i)
        read(i, lent[i].data, lent[i].count);
    lent.clear();
    std::vector<std::vector<QPoint>>().swap(copies);
    isCopied = true;
  }

  std::mutex mutex;
  std::vector<Lent> lent;
  std::vector<std::vector<QPoint>> copies;
  bool isCopied = false;
};

struct KxQMapDataImpl
{
  typedef std::map<std::string, QList<KxQCoordDataSubject *>> TypeMap;

  ~KxQMapDataImpl()
  {
    for (auto &entry : myScans)
      delete entry.second;
    delete mySummaryScan;
    delete myScanFileInfo;
  }

  QPointer<QObject> myProducerPtr;
  QString myMapId;

  std::map<std::string, KxQMapScan *, KxQMapDataDetail::NoCaseLess> myScans;
  KxQMapScan *mySummaryScan = nullptr;
  QStringList myScanTypes;
  QStringList myDataLineTypes;
  QMap<QString, QString> myScanTypeDisplay;

  TypeMap myObjects[KxQMapData::OBJECT_SET_COUNT];
  /// Lines of a load kept as bare segments, by data-line type: an entry's
  /// object is made only when it is asked for (the line itself, or the
  /// type's list, which makes them all in their order). While a type has
  /// such lines its list holds none of them.
  struct LineStore
  {
    QVector<QLine> lines;
    /// By entry, the object made of it; empty while none is made.
    std::vector<KxQCoordDataSubject *> made;
    int madeCount = 0;

    int indexOf(const QObject *object) const
    {
      if (madeCount == 0 || object == nullptr)
        return -1;
      const auto it = std::find(made.cbegin(), made.cend(), object);
      return it != made.cend() ? int(it - made.cbegin()) : -1;
    }
    void erase(int index)
    {
      lines.remove(index);
      if (made.empty())
        return;
      if (made.at(size_t(index)) != nullptr)
        --madeCount;
      made.erase(made.begin() + index);
    }
    /// A made object, at the end.
    void append(const QLine &line, KxQCoordDataSubject *object)
    {
      lines.append(line);
      made.resize(size_t(lines.size()), nullptr);
      made.back() = object;
      ++madeCount;
    }
  };
  std::map<std::string, LineStore> myPendingLines;
  /// Every named object but type prototypes, by exact tag.
  QHash<QString, KxQCoordDataSubject *> myTagIndex;
  /// Where a filed object is held, so that it can be taken out of every
  /// index without asking the object (which may be half destroyed).
  struct Filed
  {
    KxQCoordDataSubject *object = nullptr;
    /// The tag as filed in myNames (in lower case there) and myTagIndex.
    QString tag;
    int set = KxQMapData::ACTIVE_OBJECTS;
    std::string typeKey;
    int objectId = 0;
    /// Where the map last knew the object among its children, or a place
    /// after it (-1: not known).
    int childSlot = -1;
  };
  /// Every filed object, by its QObject (as a child event names it).
  QHash<const QObject *, Filed> myFiled;
  /// Entries of objects taken out since their list was last read, by set
  /// and type key (once per take): they leave their lists in one pass at
  /// the next read, so that taking many objects walks each list once. A
  /// taken entry lies before any later entry of the same address. Noted in
  /// order and counted at the read, in a table made at its full size: a
  /// take then neither allocates a node nor regrows a table.
  std::map<std::string, std::vector<const KxQCoordDataSubject *>>
      myTaken[KxQMapData::OBJECT_SET_COUNT];

  /// Takes the entries of taken objects out of a set's lists.
  void settleTaken(int set)
  {
    for (auto &pending : myTaken[set])
    {
      const auto list = myObjects[set].find(pending.first);
      if (list == myObjects[set].end())
        continue;
      QHash<const KxQCoordDataSubject *, int> taken;
      taken.reserve(int(pending.second.size()));
      for (const KxQCoordDataSubject *object : pending.second)
        ++taken[object];
      auto &entries = list->second;
      const auto kept = std::remove_if(entries.begin(), entries.end(),
                                       [&taken](KxQCoordDataSubject *object)
                                       {
                                         const auto it = taken.find(object);
                                         if (it == taken.end() || it.value() <= 0)
                                           return false;
                                         --it.value();
                                         return true;
                                       });
      entries.erase(kept, entries.end());
    }
    myTaken[set].clear();
  }
  void settleTaken()
  {
    for (int set = 0; set < KxQMapData::OBJECT_SET_COUNT; ++set)
      if (!myTaken[set].empty())
        settleTaken(set);
  }
  /// Filed objects by tag, letter case ignored (several may share one).
  QMultiHash<KxQMapDataDetail::NameKey, KxQCoordDataSubject *> myNames;
  /// The numbered names of myNames by lower-case stem, kept with it as
  /// names are filed (made at the first generated name, a load's 50,000
  /// names held the window for 60 ms then).
  QHash<QString, KxQMapDataDetail::NumberedNames> myNumberedNames;
  /// The object whose removal objectRemoved tells while it is emitted.
  const void *myAnnouncedRemoval = nullptr;

  const QHash<QString, KxQMapDataDetail::NumberedNames> &numberedNames() const
  {
    return myNumberedNames;
  }

  /// The lower-case stem and number of a numbered name.
  static bool splitName(const KxQMapDataDetail::NameKey &name, QString *stem, qint64 *number)
  {
    if (!KxQMapDataDetail::NumberedNames::split(name.text, stem, number))
      return false;
    KxQMapDataDetail::NameKey::lowerAscii(stem);
    return true;
  }

  /// Files a tag in myNames and the numbered names.
  void addName(const QString &tag, KxQCoordDataSubject *object)
  {
    const KxQMapDataDetail::NameKey name = KxQMapDataDetail::NameKey::of(tag);
    myNames.insert(name, object);
    QString stem;
    qint64 number = 0;
    if (splitName(name, &stem, &number))
      myNumberedNames[stem].add(number);
  }

  void removeName(const QString &tag, KxQCoordDataSubject *object)
  {
    // Untagged objects are not filed by name.
    if (tag.isEmpty())
      return;
    const KxQMapDataDetail::NameKey name = KxQMapDataDetail::NameKey::of(tag);
    int removed = myNames.remove(name, object);
    QString stem;
    qint64 number = 0;
    if (removed < 1 || !splitName(name, &stem, &number))
      return;
    auto numbers = myNumberedNames.find(stem);
    if (numbers == myNumberedNames.end())
      return;
    for (; removed > 0; --removed)
      numbers->remove(number);
    if (numbers->isEmpty())
      myNumberedNames.erase(numbers);
  }
  std::map<std::string, int> myNameCounters;

  QPointer<KxQGoalTaskData> myMasterGoalTask;
  /// Copies of the master goal task not made yet, in the goal list's order
  /// (entries made or dropped stay until none is due).
  struct DueGoalTask
  {
    QPointer<KxQCoordDataSubject> goal;
    /// The goal's key in the index, also once it is gone.
    const QObject *key = nullptr;
    QPointer<KxQTaskData> task;
    int row = -1;
    bool isDue = true;
    /// Filed after the master was known: the task is visible as flagged
    /// and joins through the task model.
    bool isAdded = false;
    bool isVisible = false;
    /// The rank of the goal's name, as a load ordered the entries.
    quint32 ranking = 0;
    quint32 rank = 0;
    QString rankedName;
  };
  std::vector<DueGoalTask> myDueGoalTasks;
  /// The due entries by object.
  QHash<const QObject *, size_t> myDueGoalTaskIndex;
  KxQMapScanFileInfo *myScanFileInfo = nullptr;
  std::list<std::string> myRemainderLines;
  QString myChecksumFileName;
  char myChecksum[33] = {0};

  QList<int> myRobotIds;
  std::list<std::string> myFeatures;
  double myDefaultRotation = 0;
  bool myEdited[KxQMapData::DATA_CATEGORY_COUNT] = {false};
  QMap<QString, bool> myEditedTypes;
  /// Counts the marks of an edit; as it was at a save's copy.
  quint64 myEditSerial = 0;
  quint64 mySaveCopySerial = 0;
  /// A save marks everything edited for the save after it: no edit.
  bool myIsSaveMarking = false;
  int myReadState = KxQMapData::READ_PENDING;
  bool myIsDataLinesReadOnly = false;
  /// The points lent and perhaps not yet copied, if any.
  std::weak_ptr<KxQMapLentPoints> myLentPoints;

  /// A big map's objects and their tables on their way out, a slice per
  /// loop turn (KxQMapData::deleteDestroyed): taken out of the map's own
  /// tables first, so that the map lists none of them meanwhile.
  struct Release
  {
    bool isBegun = false;
    TypeMap objects[KxQMapData::OBJECT_SET_COUNT];
    std::map<std::string, LineStore> pendingLines;
    QHash<QString, KxQCoordDataSubject *> tagIndex;
    QHash<const QObject *, Filed> filed;
    QMultiHash<KxQMapDataDetail::NameKey, KxQCoordDataSubject *> names;
    QHash<QString, KxQMapDataDetail::NumberedNames> numberedNames;
    /// The task list whose tasks go, then the place reached in the map's
    /// children.
    int taskList = 0;
    int nextChild = 0;
    int tableStep = 0;
    /// Small blocks merged as freed while the slices go (see KxHeapTrim).
    std::unique_ptr<KxHeapTrim::MergeScope> merging;
  };
  Release myRelease;
};

#endif // KXQMAPDATAIMPL_H
