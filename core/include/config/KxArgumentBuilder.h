#ifndef KXARGUMENTBUILDER_H
#define KXARGUMENTBUILDER_H

#include <cstddef>
#include <string>
#include <vector>

/// A line of text split into argc/argv-style owned arguments with typed access.
/// Arguments are never dropped or cut: the maximum given at construction is only
/// the expected size, a longer line is kept whole.
class KxArgumentBuilder
{
public:
  explicit KxArgumentBuilder(size_t maximum = 512, char extraSeparator = '\0',
                             bool ignoreNormalSpaces = false, bool quotedArguments = false);
  KxArgumentBuilder(const KxArgumentBuilder &other);
  KxArgumentBuilder &operator=(const KxArgumentBuilder &other);
  virtual ~KxArgumentBuilder();

  /// Splits str and adds its arguments; position < 0 or beyond the count appends.
  void addPlain(const char *str, int position = -1);
  /// Formats printf-style, then appends the arguments of the result.
  void addFormatted(const char *format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;

  size_t getArgc() const
  {
    return myArgc;
  }
  /// The argument array; entry getArgc() is null.
  char **getArgv() const
  {
    return const_cast<char **>(myArgv.data());
  }
  const char *getArg(size_t index) const;
  const char *getFullString() const
  {
    return myFullString.c_str();
  }
  const char *getExtraString() const
  {
    return myExtraString.c_str();
  }
  void setExtraString(const char *str)
  {
    myExtraString = str ? str : "";
  }
  void setQuiet(bool quiet)
  {
    myQuiet = quiet;
  }
  size_t getMaximum() const
  {
    return myMaximum;
  }

  void removeArg(size_t index, bool rebuildFullString = false);
  void compressQuoted(bool stripQuotes = false);
  void rebuildFullString();

  bool isArgBool(size_t index) const;
  bool getArgBool(size_t index, bool *ok = nullptr) const;
  bool isArgInt(size_t index, bool forceHex = false) const;
  int getArgInt(size_t index, bool *ok = nullptr, bool forceHex = false,
                bool isSigned = true) const;
  bool isArgDouble(size_t index) const;
  double getArgDouble(size_t index, bool *ok = nullptr) const;
  long long getArgLongLong(size_t index, bool *ok = nullptr) const;

  /// Less-than by full string; null sorts first.
  static bool compareByFullString(const KxArgumentBuilder *a, const KxArgumentBuilder *b);

  bool isSpace(char c) const;

protected:
  void add(const char *str, int position);
  void storeArg(const char *begin, size_t len, bool append, size_t &insertAt);
  void replaceArg(size_t index, const std::string &text);
  void freeAll();
  void copyFrom(const KxArgumentBuilder &other);

  size_t myArgc = 0;
  /// Owned strings: [0, myArgc) are the arguments, then a terminating null.
  std::vector<char *> myArgv;
  /// Removed or replaced strings, freed with the builder.
  std::vector<char *> myParked;
  size_t myMaximum;
  std::string myExtraString;
  std::string myFullString;
  bool myFirstAdd = true;
  char myExtraSeparator;
  bool myIgnoreNormalSpaces;
  bool myQuotedArguments;
  bool myQuiet = false;
};

#endif
