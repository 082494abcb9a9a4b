#pragma once
// What a lock guards, said where clang's thread-safety analysis (-Wthread-safety, on in every clang
// build) checks it: a member marked GUARDED_BY(mu) is read or written only with `mu` held, a
// function marked REQUIRES(mu) is called only with it held, and the compiler refuses any other use.
// fnd::Mutex is std::mutex as the analysis sees a lock; MutexLock holds one for a scope, and may let
// it go and take it again inside it (around work done outside the lock). Other compilers see plain
// locks.

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define FND_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define FND_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) FND_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY FND_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) FND_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) FND_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) FND_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) FND_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) FND_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define EXCLUDES(...) FND_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) FND_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS FND_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace fnd {

class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() { m_.lock(); }
  void unlock() RELEASE() { m_.unlock(); }

  // Waits for `cv` to be notified (or to wake spuriously), letting the lock go meanwhile, as
  // std::condition_variable::wait does; the caller holds the lock before and after.
  void wait(std::condition_variable& cv) REQUIRES(this) {
    std::unique_lock held(m_, std::adopt_lock);
    cv.wait(held);
    held.release();
  }
  // The same until `when`; false once it has passed.
  template <class Clock, class Duration>
  bool waitUntil(std::condition_variable& cv, const std::chrono::time_point<Clock, Duration>& when) REQUIRES(this) {
    std::unique_lock held(m_, std::adopt_lock);
    const bool woken = cv.wait_until(held, when) == std::cv_status::no_timeout;
    held.release();
    return woken;
  }

 private:
  std::mutex m_;
};

// Holds a Mutex from its making to the end of its scope; unlock() and lock() let it go and take it
// again meanwhile.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mu) ACQUIRE(mu) : mu_(mu) { mu_.lock(); }
  ~MutexLock() RELEASE() {
    if (held_) mu_.unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void unlock() RELEASE() {
    mu_.unlock();
    held_ = false;
  }
  void lock() ACQUIRE() {
    mu_.lock();
    held_ = true;
  }

 private:
  Mutex& mu_;
  bool held_ = true;
};

}  // namespace fnd
