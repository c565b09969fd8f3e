#ifndef KXCONFIGARG_H
#define KXCONFIGARG_H

#include "base/KxFunctor.h"
#include "base/KxLog.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <list>
#include <string>

class KxArgumentBuilder;
class KxCloneable;
class KxFileParser;

/// One typed configuration parameter: name, value of one of twelve kinds,
/// descriptions, bounds, priority, restart level and display hint. A LIST
/// holds child parameters by value.
class KxConfigArg
{
public:
  enum Type
  {
    INVALID = 0,
    INT = 1,
    DOUBLE = 2,
    STRING = 3,
    BOOL = 4,
    FUNCTOR = 5,
    DESCRIPTION_HOLDER = 6,
    STRING_HOLDER = 7,
    SEPARATOR = 8,
    CPPSTRING = 9,
    LIST = 10,
    LIST_HOLDER = 11,
    LLONG = 12,
    LAST_TYPE = LLONG
  };
  enum IntType
  {
    INT_NOT = 0,
    INT_INT = 1,
    INT_SHORT = 2,
    INT_UNSIGNED_SHORT = 3,
    INT_UNSIGNED_CHAR = 4,
    INT_LONG = 5,
    INT_UNSIGNED_INT = 6
  };
  enum LLongType
  {
    LLONG_NOT = 0,
    LLONG_LLONG = 1,
    LLONG_UNSIGNED_LLONG = 2
  };
  enum RestartLevel
  {
    NO_RESTART = 0,
    RESTART_CLIENT = 1,
    RESTART_IO = 2,
    RESTART_SOFTWARE = 3,
    RESTART_HARDWARE = 4,
    LAST_RESTART_LEVEL = RESTART_HARDWARE
  };

  typedef KxRetFunctor1<bool, KxArgumentBuilder *> SetFunctor;
  typedef KxRetFunctor<const std::list<KxArgumentBuilder *> *> GetFunctor;

  KxConfigArg();
  KxConfigArg(const KxConfigArg &other);
  KxConfigArg &operator=(const KxConfigArg &other);
  virtual ~KxConfigArg();

  /// STRING owning its text.
  KxConfigArg(const char *name, const char *str, const char *description);
  /// STRING_HOLDER holding the raw text of an undeclared parameter's line.
  KxConfigArg(const char *name, const char *str);
  KxConfigArg(const char *name, int val, const char *description = "", int minInt = INT_MIN,
              int maxInt = INT_MAX);
  KxConfigArg(const char *name, unsigned int val, const char *description = "",
              unsigned int minInt = 0, unsigned int maxInt = UINT_MAX);
  KxConfigArg(const char *name, double val, const char *description = "",
              double minDouble = -HUGE_VAL, double maxDouble = HUGE_VAL, int precision = 5);
  /// STRING over the caller's buffer; maxStrLen 0 copies the buffer's text instead.
  KxConfigArg(const char *name, char *str, const char *description, size_t maxStrLen);
  KxConfigArg(const char *name, int *pointer, const char *description = "", int minInt = INT_MIN,
              int maxInt = INT_MAX);
  KxConfigArg(const char *name, double *pointer, const char *description = "",
              double minDouble = -HUGE_VAL, double maxDouble = HUGE_VAL, int precision = 5);
  KxConfigArg(const char *name, bool *pointer, const char *description = "");
  /// DESCRIPTION_HOLDER: a free comment.
  KxConfigArg(const char *description, Type type);
  KxConfigArg(const char *name, long long val, const char *description = "",
              long long minLLong = LLONG_MIN, long long maxLLong = LLONG_MAX);
  KxConfigArg(const char *name, unsigned long long val, const char *description = "",
              unsigned long long minLLong = 0, unsigned long long maxLLong = ULLONG_MAX);
  /// The 64-bit constructors again for the platform's int64_t/uint64_t (long).
  KxConfigArg(const char *name, long val, const char *description = "", long minLLong = LONG_MIN,
              long maxLLong = LONG_MAX)
      : KxConfigArg(name, static_cast<long long>(val), description,
                    static_cast<long long>(minLLong), static_cast<long long>(maxLLong))
  {
  }
  KxConfigArg(const char *name, unsigned long val, const char *description = "",
              unsigned long minLLong = 0, unsigned long maxLLong = ULONG_MAX)
      : KxConfigArg(name, static_cast<unsigned long long>(val), description,
                    static_cast<unsigned long long>(minLLong),
                    static_cast<unsigned long long>(maxLLong))
  {
  }
  KxConfigArg(const char *name, bool val, const char *description = "");
  explicit KxConfigArg(Type type);
  KxConfigArg(Type type, const char *name, const char *description);
  /// FUNCTOR: the set functor parses a line, the get functor supplies lines.
  KxConfigArg(const char *name, SetFunctor *setFunctor, GetFunctor *getFunctor,
              const char *description = "");

  static KxConfigArg initForType(Type type, const char *name, const char *description);
  /// Copies like operator= but always owns its value storage.
  void copyAndDetach(const KxConfigArg &other);
  /// The same without the user data, here and in the children: the
  /// parameters alone, as they are sent or written.
  void copyValuesAndDetach(const KxConfigArg &other);

  // value getters (ok: whether the parameter has the type asked for)
  int getInt(bool *ok = nullptr) const;
  long long getLLong(bool *ok = nullptr) const;
  double getDouble(bool *ok = nullptr) const;
  bool getBool(bool *ok = nullptr) const;
  const char *getString(bool *ok = nullptr) const;
  std::string getCppString(bool *ok = nullptr) const;

  int getMinInt(bool *ok = nullptr) const;
  int getMaxInt(bool *ok = nullptr) const;
  long long getMinLLong(bool *ok = nullptr) const;
  long long getMaxLLong(bool *ok = nullptr) const;
  double getMinDouble(bool *ok = nullptr) const;
  double getMaxDouble(bool *ok = nullptr) const;
  int getDoublePrecision(bool *ok = nullptr) const;

  Type getType() const { return myType; }
  IntType getIntType() const { return myIntType; }
  LLongType getLLongType() const { return myLLongType; }
  size_t getMaxStrLen() const { return myMaxStrLen; }
  const char *getName() const { return myName.c_str(); }
  const char *getDescription() const { return myDescription.c_str(); }
  const char *getEnglishDescription() const { return myEnglishDescription.c_str(); }
  const char *getExtraExplanation() const { return myExtraExplanation.c_str(); }
  const char *getEnglishExtraExplanation() const { return myEnglishExtraExplanation.c_str(); }
  const char *getDisplayName() const;
  const char *getDisplayHint() const;
  int getConfigPriority() const { return myConfigPriority; }
  int getRestartLevel() const { return myRestartLevel; }
  const KxConfigArg *getParent() const { return myParent; }
  KxConfigArg *getParent() { return myParent; }
  KxCloneable *getUserData() const { return myUserData; }
  bool isSerializable() const { return mySerializable; }
  bool isModified() const { return myModified; }
  bool isValueSet() const { return myValueSet; }
  bool getIgnoreBounds() const { return myIgnoreBounds; }
  bool getOwnsValue() const { return myOwnsValue; }
  SetFunctor *getSetFunctor() const { return mySetFunctor; }
  GetFunctor *getGetFunctor() const { return myGetFunctor; }

  void setName(const char *name);
  void setDescription(const char *description);
  void setDisplayName(const char *displayName);
  void setDisplayHint(const char *hint);
  void setExtraExplanation(const char *text, bool alsoEnglish = true);
  void setEnglishExtraExplanation(const char *text);
  void setConfigPriority(int priority) { myConfigPriority = priority; }
  void setRestartLevel(int level) { myRestartLevel = level; }
  void setIgnoreBounds(bool ignore) { myIgnoreBounds = ignore; }
  void setSerializable(bool serializable) { mySerializable = serializable; }
  void setModified(bool modified) { myModified = modified; }
  void setValueSet(bool set = true) { myValueSet = set; }
  /// The parameter owns the object from then on.
  void setUserData(KxCloneable *data);

  // value setters; true when the value was accepted
  bool setInt(int val, char *errorBuffer = nullptr, size_t errorBufferLen = 0,
              bool checkOnly = false);
  bool setLLong(long long val, char *errorBuffer = nullptr, size_t errorBufferLen = 0,
                bool checkOnly = false);
  bool setDouble(double val, char *errorBuffer = nullptr, size_t errorBufferLen = 0,
                 bool checkOnly = false);
  bool setBool(bool val, char *errorBuffer = nullptr, size_t errorBufferLen = 0,
               bool checkOnly = false);
  bool setString(const char *str, char *errorBuffer = nullptr, size_t errorBufferLen = 0,
                 bool checkOnly = false);
  bool setCppString(const char *str, char *errorBuffer = nullptr, size_t errorBufferLen = 0,
                    bool checkOnly = false);

  std::string toString() const;
  std::string minToString() const;
  std::string maxToString() const;
  static const char *toString(Type type);
  static const char *restartLevelToString(int level);
  static bool isNone(const char *str);
  bool hasMinBound() const;
  bool hasMaxBound() const;
  void replaceSpacesInName();
  void log(bool verbose = false, int depth = 0, const char *prefix = "",
           KxLog::LogLevel level = KxLog::Terse) const;

  // text form
  bool parseArgument(KxArgumentBuilder *arg, char *errorBuffer, size_t errorBufferLen,
                     const char *logPrefix = "", bool isQuiet = false, bool *changed = nullptr);
  /// Writes the parameter (a list with its children). The line buffer is only
  /// checked: lines are built and written whole, whatever their length.
  bool writeArguments(FILE *file, char *line, size_t lineLen, int commentColumn,
                      bool writeExtras = false, const char *logPrefix = "", int depth = 0) const;
  bool writeName(char *buf, size_t size, int depth) const;
  bool writeBounds(char *line, size_t lineLen, const char *logPrefix) const;
  static bool writeMultiLineComment(const char *comment, FILE *file, char *line, size_t lineLen,
                                    const char *format);

  // lists and value transfer
  bool isPlaceholder() const
  {
    return myType == DESCRIPTION_HOLDER || myType == STRING_HOLDER || myType == LIST_HOLDER;
  }
  bool isListType() const { return myType == LIST || myType == LIST_HOLDER; }
  bool addArg(const KxConfigArg &arg);
  KxConfigArg *findArg(const char *name);
  const KxConfigArg *findArg(const char *name) const;
  int findIndex(const char *name) const;
  KxConfigArg *getArg(size_t index);
  const KxConfigArg *getArg(size_t index) const;
  size_t getArgCount() const;
  bool hasArgs() const;
  std::list<KxConfigArg> getArgs(bool *ok = nullptr) const;
  /// The stored children (null while there is none); for walking a tree in place.
  std::list<KxConfigArg> *getArgList() const { return myArgList; }
  bool removeArg(const KxConfigArg &arg);
  bool replaceArg(const KxConfigArg &arg);
  bool promoteList(const KxConfigArg &arg);
  std::string getParentPathName(char separator = ':') const;
  bool setValue(const KxConfigArg &source, bool checkName = true, bool logChange = false);
  bool isValueEqual(const KxConfigArg &other) const;
  bool copyTranslation(const KxConfigArg *source, bool otherName = false,
                       const char *newText = nullptr, const char *oldText = nullptr,
                       bool setDisplayName = false);
  bool addToFileParser(KxFileParser *parser,
                       KxRetFunctor3<bool, KxArgumentBuilder *, char *, size_t> *functor,
                       const char *logPrefix, bool isQuiet) const;

  /// The text form of the value lines: ";" and "#" get a backslash so that a
  /// reader does not take them for a comment.
  static std::string escapeCommentChars(const std::string &text);

protected:
  void reset(Type type);
  void clear();
  void copy(const KxConfigArg &other, bool detach, bool isUserDataCopied = true);
  bool writeArgumentsInternal(FILE *file, int commentColumn, bool writeExtras,
                              const char *logPrefix, int depth) const;
  std::string valueLine(const std::string &name, int depth) const;
  std::string nameText(int depth) const;
  std::string boundsText() const;
  static void writeMultiLine(const char *comment, FILE *file, std::string line,
                             const std::string &continuation);
  static std::string applyCommentFormat(const std::string &text, int column,
                                        bool descriptionHolder);

  Type myType = INVALID;
  std::string myName;
  std::string myDescription;
  std::string myEnglishDescription;
  std::string myExtraExplanation;
  std::string myEnglishExtraExplanation;
  std::string myDisplayName;

  IntType myIntType = INT_NOT;
  void *myIntPointer = nullptr;
  int myMinInt = INT_MIN;
  int myMaxInt = INT_MAX;

  double *myDoublePointer = nullptr;
  double myMinDouble = -HUGE_VAL;
  double myMaxDouble = HUGE_VAL;
  int myPrecision = 5;

  char *myStringPointer = nullptr;
  size_t myMaxStrLen = 0;
  std::string *myOwnedString = nullptr;

  bool *myBoolPointer = nullptr;

  SetFunctor *mySetFunctor = nullptr;
  GetFunctor *myGetFunctor = nullptr;

  std::string *myCppStringPointer = nullptr;

  std::list<KxConfigArg> *myArgList = nullptr;

  LLongType myLLongType = LLONG_NOT;
  long long *myLLongPointer = nullptr;
  long long myMinLLong = LLONG_MIN;
  long long myMaxLLong = LLONG_MAX;

  int myConfigPriority = 1;
  std::string myDisplayHint;
  int myRestartLevel = 0;
  KxConfigArg *myParent = nullptr;

  bool myOwnsValue = false;
  bool myValueSet = false;
  bool myIgnoreBounds = false;
  bool mySerializable = true;
  bool myModified = false;

  KxCloneable *myUserData = nullptr;
};

#endif
