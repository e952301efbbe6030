// The program run by a user who is not the administrator, for the tests of what such a user may
// not do: a test process (a child started for one case, support/ChildProcess.h) that becomes the
// user "nobody", and the paths by which it still reaches the test's folders, whose parents (the
// temporary folders) are the administrator's alone.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <string>

namespace testuser {

// A path that leads to `folder` through a descriptor opened now, left open for the life of the
// process ("/proc/self/fd/N"): after BecomeNobody, only the rights of `folder` and of what lies
// under it count on that road, not those of the folders above it. "" when it cannot be opened.
inline std::string Reach(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd);
}

// Whether this process runs as the administrator, whom no rights stop.
inline bool IsAdministrator() { return ::geteuid() == 0; }

// Makes this process, when it runs as the administrator, the user "nobody" (no groups), who
// keeps the paths Reach gave. Another user already is one whom rights stop: nothing changes.
// False when the change could not be made.
inline bool BecomeAnotherUser() {
  if (!IsAdministrator()) return true;
  constexpr uid_t kNobody = 65534;
  // A process whose user changed may no longer read its own /proc/self/fd until it says so.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
         ::prctl(PR_SET_DUMPABLE, 1) == 0;
}

}  // namespace testuser
