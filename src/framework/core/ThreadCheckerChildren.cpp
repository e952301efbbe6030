// Built with ThreadSanitizer only (empty otherwise): the children Qt starts for fw::Shell are
// started as forks, not as clones running on this process's memory.
//
// Qt starts a child with clone(CLONE_VM | CLONE_VFORK): until its exec, the child runs in the
// parent's memory, on the calling thread's thread-local data. ThreadSanitizer's runtime
// intercepts clone and runs its after-fork steps in the child, as it would in a copy of the
// process; here they write the parent's own state instead, and the parent then runs its own
// steps over it. The calling thread is left with its interceptors switched off: its locks go
// unseen, and every later hand-over to another thread under a lock reads as a race. When the
// process has other threads, the child's steps moreover give up on the calling thread: its
// accesses are ignored from then on (real races are missed) and the whole process counts as
// the child of a multi-threaded fork.
//
// Without CLONE_VM the child gets its own copy of the memory, which those steps are made for;
// CLONE_VFORK stays, so the parent still waits for the exec. Qt's child code also serves
// systems where it starts children with fork, so it needs no memory shared with the parent.
#include "framework/core/Sanitizers.h"

#if defined(MARAVEL_THREAD_SANITIZER)

#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" {

// The runtime's clone, which brackets the real one with its fork steps.
int __interceptor_clone(int (*fn)(void*), void* stack, int flags, void* arg, pid_t* parentTid, void* tls,
                        pid_t* childTid);

// Named on every program's link line (src/framework/CMakeLists.txt): nothing calls this file,
// and a static library's member nothing calls is left out.
extern const char maravel_children_start_as_forks = 1;

// Takes the place of the C library's clone for Qt, which calls it by name.
int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) noexcept {
  va_list more;
  va_start(more, arg);
  pid_t* parentTid = va_arg(more, pid_t*);
  void* tls = va_arg(more, void*);
  pid_t* childTid = va_arg(more, pid_t*);
  va_end(more);
  // A thread (shared memory without CLONE_VFORK) is not a child process: left as it is.
  if ((flags & CLONE_VM) && (flags & CLONE_VFORK)) flags &= ~CLONE_VM;
  return __interceptor_clone(fn, stack, flags, arg, parentTid, tls, childTid);
}

}  // extern "C"

#endif
