#ifndef KXZIPLAYOUT_H
#define KXZIPLAYOUT_H

// Checking an archive's directory before the zip library reads it (not
// installed).

#include <cstdint>
#include <string>

namespace KxZipLayout
{
/// What the check found in a sound archive.
struct Summary
{
  uint64_t archiveSize = 0;
  uint64_t members = 0;
  /// The members' uncompressed sizes added up, as their entries give them.
  uint64_t declaredSize = 0;
};

/// Reads the archive's central directory and every member's local header
/// and checks that each length and offset stays inside the archive: the
/// directory inside the file, each entry (with its name, extra field and
/// comment) inside the directory, each member's header and data before the
/// directory. False, with the reason in *why, for an archive that breaks
/// any of these, or that is no archive.
bool check(int fd, Summary *summary, std::string *why);
} // namespace KxZipLayout

#endif
