#ifndef KXARGUMENTPARSER_H
#define KXARGUMENTPARSER_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class KxArgumentBuilder;

/// Thin view over a builder or over a program's argc/argv, for scanning and
/// consuming options. Owns nothing.
class KxArgumentParser
{
public:
  KxArgumentParser(int *argc, char **argv);
  explicit KxArgumentParser(KxArgumentBuilder *builder);

  size_t getArgc() const;
  const char *getArg(size_t index) const;
  void removeArg(size_t index);

  /// Process-wide sources of default arguments, kept in order of registration.
  static void registerArgumentFile(const char *fileName);
  static void registerArgumentVariable(const char *variableName);
  /// Each entry: the text and whether it names a file (else a variable).
  static std::vector<std::pair<std::string, bool>> getDefaultArgumentSources();

private:
  KxArgumentBuilder *myBuilder = nullptr;
  bool myUsingBuilder = false;
  int *myArgc = nullptr;
  char **myArgv = nullptr;
};

#endif
