#ifndef KXCLIENTFILECOMMON_H
#define KXCLIENTFILECOMMON_H

// Helpers shared by the robot file clients (not a public header).

#include <string>

#include "net/KxClientFile.h"
#include "net/KxNetPacket.h"
#include "KxNetSupport.h"

namespace KxClientFile
{
/// Robot-side path: directory (with a backslash appended unless it ends in
/// a separator), then the file name; every '/' becomes '\\'.
inline std::string buildServerPath(const char *directory, const char *fileName)
{
  std::string path = directory != nullptr ? directory : "";
  if (!path.empty() && path.back() != '/' && path.back() != '\\')
    path += '\\';
  path += fileName != nullptr ? fileName : "";
  for (char &c : path)
    if (c == '/')
      c = '\\';
  return path;
}

using KxNetSupport::remaining;

} // namespace KxClientFile

#endif
