// The crash log: the handler of uncaught exceptions writes each crash to "CarshTarvoMall.txt".
#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

#include "app/AppDelegate.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/plist.h"
#include "foundation/run_loop.h"
#include "storage/LocalResourceModel.h"
#include "storage/SandboxFile.h"

namespace mall {

namespace {
constexpr const char* kCrashKeyHead = "*****************************";  // 29
constexpr const char* kCrashKeyTail = "************************";       // 24
// A single fixed key: a later crash replaces the stack written before it, while the reasons add up
// under their time-stamped keys.
constexpr const char* kStackInfoKey = "STACKINFO";
constexpr int kMaxFrames = 128;

std::vector<std::string> currentCallStack() {
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  // backtrace_symbols returns one allocated block holding the pointers and their texts, so a
  // single free releases it. It is null on failure, and the stack is then empty.
  std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
  std::vector<std::string> stack;
  for (int i = 0; symbols && i < count; ++i) stack.emplace_back(symbols.get()[i]);
  return stack;
}

std::string currentExceptionTypeName() {
  // Null when no exception is being handled. If demangling fails below, the mangled name is
  // returned.
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (!type) return "unknown";
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                   &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

// Records the exception being handled, then ends the process as it would have ended anyway.
[[noreturn]] void onUncaughtException() {
  // terminate can also be reached with no exception in flight, as when a joinable thread is
  // destroyed; nothing is written then and the process just aborts.
  if (std::exception_ptr exception = std::current_exception()) {
    const std::vector<std::string> stack = currentCallStack();
    std::optional<std::string> reason;
    // Rethrowing is the way to reach the object behind the pointer. Both catches keep it inside
    // this handler, and one not derived from std::exception leaves the reason unset.
    try {
      std::rethrow_exception(exception);
    } catch (const std::exception& e) {
      reason = e.what();
    } catch (...) {}
    std::string frames;
    for (const auto& frame : stack) frames += "\n" + frame;
    fnd::log("exception type : " + currentExceptionTypeName() + " \n crash reason : " + reason.value_or("(null)") +
             " \n call stack info : " + frames);
    AppDelegate::writeCrashLog(reason, stack);
  }
  // A terminate handler must not return.
  std::abort();
}
}  // namespace

std::terminate_handler AppDelegate::installUncaughtExceptionHandler() {
  // Gives back the handler that was installed before; onUncaughtException does not call it.
  return std::set_terminate(onUncaughtException);
}

void AppDelegate::writeCrashLog(const std::optional<std::string>& reason, const std::vector<std::string>& stack) {
  const std::string file = LocalResourceModel::getLocalCrashFile();
  if (file.empty()) return;
  // The whole dictionary is read, extended and written back, so earlier entries survive. A
  // missing, unreadable or non-dictionary file starts an empty one.
  std::optional<fnd::Value> log = fnd::plist::readFile(file);
  if (!log || !log->is_object()) log = fnd::Value::object();
  if (reason) {
    const std::string time = fnd::formatDate(fnd::RunLoop::main().wallNow(), "yyyy-MM-dd HH:mm:ss");
    (*log)[std::string(kCrashKeyHead) + time + kCrashKeyTail] = *reason;
  }
  (*log)[kStackInfoKey] = stack;
  if (!SandboxFile::WriteFileDictionary(*log, file)) fnd::log("crash log: not written");
}

}  // namespace mall
