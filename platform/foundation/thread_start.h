#pragma once
// New threads that run at once beside the thread that starts them.
#include <functional>
#include <thread>

namespace fnd {

// A thread running `body`. Linux places a new thread on its creator's CPU, where it waits until
// the creator blocks or the next balancing moves it: at a start that keeps the main thread busy,
// a helper thread (the libraries' set-up, the HTTP engine) waited 1 to 3 ms to run at all. The
// thread is made away from the creator's CPU, and takes back every CPU it may use once it runs.
// On a single CPU it is an ordinary thread.
std::thread startThread(std::function<void()> body);

}  // namespace fnd
