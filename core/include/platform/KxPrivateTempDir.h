#ifndef KXPRIVATETEMPDIR_H
#define KXPRIVATETEMPDIR_H

#include <string>

/// The calling user's private temporary directory (mode 0700): below
/// $XDG_RUNTIME_DIR when that is usable, else "kestrix-<uid>" in the
/// system's temporary directory. Created on first use; an existing one is
/// used only when it is a real directory owned by the user and closed to
/// others.
class KxPrivateTempDir
{
public:
  /// The directory with a trailing '/', or the empty text when no private
  /// directory can be had.
  static std::string path();
  /// Creates a new file in dir exclusively with mode 0600; false when the
  /// name is taken or the file cannot be made.
  static bool createExclusive(const std::string &filePath);
};

#endif // KXPRIVATETEMPDIR_H
