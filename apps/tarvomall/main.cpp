// The TarvoMall client in a terminal.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include "app/AppDelegate.h"
#include "app/ClientSetup.h"
#include "pay/XMPayManager.h"
#include "demo_screen.h"
#include "foundation/bundle.h"
#include "foundation/file_writer.h"
#include "foundation/http_client.h"
#include "foundation/log.h"
#include "foundation/run_loop.h"
#include "foundation/sandbox.h"
#include "foundation/text.h"
#include "live_terminal.h"
#include "network/LoginModel.h"
#include "network/ServerEnvironment.h"
#include "quit_signals.h"
#include "sample_services.h"
#include "storage/LocalResourceModel.h"
#include "services/payment_client.h"
#include "services/social_client.h"
#include "services/image_picker.h"
#include "services/web_image.h"
#include "shell.h"
#include "storage/VTDAOBase.h"
#include "ui/application.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARVOMALL_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVOMALL_LEAK_CHECK 1
#endif
#endif
#ifdef TARVOMALL_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The heap's free top, which the allocator holds beyond what it has handed out (about 128 KB, which
// the start fills), mapped in one call instead of a page fault for each of its pages as they are
// first touched: page faults are the start's largest cost on a virtual machine. A kernel without
// MADV_POPULATE_WRITE (before Linux 5.14) refuses the call, which changes nothing.
void mapHeapTop() {
  constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE, for headers that predate it
  const struct mallinfo2 info = mallinfo2();
  const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t start = (end - info.keepcost) & ~(page - 1);
  if (info.keepcost > 0 && start < end) ::madvise(reinterpret_cast<void*>(start), end - start, kPopulateWrite);
}

// Standard input, output or error left closed by whoever started the client (a service, cron) is
// opened on /dev/null before anything else opens a descriptor: the first one opened would take
// its number and be read as the commands or written as the output. A closed input then ends as
// an empty one does; closed output is discarded.
void openClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken: `fd`, the ones below it being open by now.
    (void)::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

// A quit gives the store this long to answer the changes still under way, and says so once this
// part of it has passed.
constexpr double kStoreChangesSeconds = 10;
constexpr double kQuietSeconds = 0.5;

// The changes sent to the store and not answered yet (a cart line, an address, an order, a
// logout: the requests the HTTP client awaits at exit) end before the process does, the app
// running meanwhile so that their answers update what it keeps: a quit typed right after the tap
// ended the process before the request had even left, and the change was lost. A store that does
// not answer within kStoreChangesSeconds is not waited for longer, and a quit signal (Ctrl-C) ends
// the wait at once: one that comes after the signal that asked for the quit, if one did.
void awaitStoreChanges(const tarvomall::QuitSignals& signals) {
  auto& http = fnd::HttpClient::shared();
  const std::size_t ending = std::min<std::size_t>(signals.count(), 1) + 1;
  auto over = [&] { return http.awaitedInFlight() == 0 || signals.count() >= ending; };
  if (over()) return;
  auto& loop = fnd::RunLoop::main();
  if (loop.waitUntil(over, kQuietSeconds)) return;
  fnd::log("quit: waiting up to " + std::to_string(static_cast<int>(kStoreChangesSeconds)) +
           " s for the store's answer to " + std::to_string(http.awaitedInFlight()) + " request(s)");
  loop.waitUntil(over, kStoreChangesSeconds - kQuietSeconds);
}

// Ends the process once what it must keep is kept: the store's answers to the changes under way
// have come (awaitStoreChanges, which the caller runs first), the database is closed, the writes
// behind are on disk (the database closes while a write already under way ends on its thread)
// and the output is out. The screens, caches and the libraries' own tidy-up are left
// to the kernel, which frees the memory at once: tearing them down first took about 3 ms at each
// quit, while detached workers (the pictures' file queue, the pool) could still be using them. A
// picture's cache file still queued is not written: it is fetched again at the next start.
// A quit that `signal` asked for ends by that signal, as the signal ends a process that does not
// take it (a shell running a loop of scripts stops at a Ctrl-C); SIGQUIT, whose own end would
// dump core, ends with its status instead.
[[noreturn]] void endProcess(int code, int signal = 0) {
  mall::VTDAOBase::attemptDealloc();
  fnd::FileWriter::flushAll(false);
  std::cout.flush();
  std::fflush(nullptr);
#ifdef TARVOMALL_LEAK_CHECK
  __lsan_do_leak_check();  // what a normal exit would have checked
#endif
  if (signal && signal != SIGQUIT) {
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
  }
  std::_Exit(signal ? 128 + signal : code);
}

// Says once that the client waits for the store when its token fetch, which holds the main thread
// until the store answers (at most LoginModel::kTokenTimeoutSeconds), still waits kQuietSeconds
// after the launch began: the window shows nothing before. The fetch's own wait gives the word.
// The main loop does not run meanwhile: the files written behind get their thread then.
void noticeSlowStore(fnd::HttpClient& http) {
  using namespace std::chrono;
  http.setSyncNotice(steady_clock::now() + round<milliseconds>(duration<double>(kQuietSeconds)), [] {
    fnd::log("start: waiting up to " + std::to_string(static_cast<int>(mall::LoginModel::kTokenTimeoutSeconds)) +
             " s for the store's answer (Ctrl-C leaves)");
    fnd::FileWriter::startThreadIfAsked();
  });
}

// The lines typed at the terminal, kept in the data folder.
constexpr const char* kHistoryFile = "terminal_history";

constexpr const char* kUsage =
    "usage: tarvomall [--home DIR] [--script FILE] [--store URL] [--demo] [--help] [--version]\n";

void printHelp() {
  std::printf(
      "%s"
      "The TarvoMall store client in a terminal: starts the app against the store server, shows\n"
      "the screen as text and takes commands (\"help\" at its prompt lists them).\n"
      "\n"
      "Options:\n"
      "  --home DIR     folder of the client's data (see below)\n"
      "  --script FILE  runs the commands in FILE instead of reading the terminal; stops at the\n"
      "                 first failed command with exit code 1. A first line \"# sample-store: ARGS\"\n"
      "                 names the sample store options the script needs: scripts/run then starts\n"
      "                 a sample store of its own with them, on fresh data folders\n"
      "  --store URL    the store server, http://HOST[:PORT] or https://HOST[:PORT], in place\n"
      "                 of the LAN development hosts of the bundle's Info.plist\n"
      "                 (%s). Only a store on loopback is spoken to in plain\n"
      "                 http: another host is reached over https, with a certificate that\n"
      "                 verifies (http://example.com is taken as https://example.com)\n"
      "  --demo         shows the demo pages (widgets and pages no flow of the app opens)\n"
      "                 instead of starting the app\n"
      "  --help         this text\n"
      "  --version      the client's version\n"
      "\n"
      "Environment:\n"
      "  TARVOMALL_HOME       the data folder, when --home is not given\n"
      "  XDG_DATA_HOME        the data folder is $XDG_DATA_HOME/tarvomall when neither is given\n"
      "  TARVOMALL_STORE_URL  the store server, when --store is not given\n"
      "  TARVOMALL_PAYMENT_SERVICE_KEY  the payment service's RSA public key (Base64 of its DER\n"
      "                       bytes) in place of the bundle's; scripts/run passes the sample store's\n"
      "  TARVOMALL_INSTALLED_APPS  the outside apps installed beside the client, by their URL\n"
      "                       schemes, separated by commas: alipay (the payment app), weixin, mqq;\n"
      "                       none when unset\n"
      "\n"
      "Data: --home DIR, else $TARVOMALL_HOME, else $XDG_DATA_HOME/tarvomall, else\n"
      "~/.local/share/tarvomall; here that is %s\n"
      "It holds Documents/, Library/ (caches and preferences) and tmp/, like the phone's app folder.\n",
      kUsage, mall::ServerEnvironment::host(mall::ServerEnvironment::HostRole::lanServer).c_str(),
      fnd::Sandbox::defaultHome().c_str());
}

int usageError(const std::string& message) {
  // The message quotes what was given (an address, a path): its controls show escaped.
  std::fprintf(stderr, "tarvomall: %s\n%s", fnd::escapeControls(message).c_str(), kUsage);
  return 2;
}

// The outside apps named in `list` (URL schemes separated by commas, blanks around them ignored);
// nothing when one is not an app the client knows.
std::optional<std::set<std::string>> installedApps(std::string_view list) {
  const std::set<std::string> known{sdk::PaymentClient::kAppScheme, sdk::WeChatClient::kScheme, sdk::QQClient::kScheme};
  std::set<std::string> apps;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty()) continue;
    if (!known.contains(std::string(name))) return std::nullopt;
    apps.emplace(name);
  }
  return apps;
}

}  // namespace

int main(int argc, char** argv) {
  openClosedStandardDescriptors();
  mapHeapTop();
  std::optional<std::string> home, script, store;
  bool demo = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--demo") {
      demo = true;
      continue;
    }
    if (a == "--help") {
      printHelp();
      return 0;
    }
    if (a == "--version") {
      std::printf("tarvomall %s\n", TARVOMALL_VERSION);
      return 0;
    }
    std::optional<std::string>* target = a == "--home"     ? &home
                                         : a == "--script" ? &script
                                         : a == "--store"  ? &store
                                                           : nullptr;
    if (!target) return usageError((a.starts_with("-") ? "unknown option " : "unexpected argument ") + a);
    if (i + 1 >= argc) return usageError(a + " needs a value");
    *target = argv[++i];
  }
  if (home && home->empty()) return usageError("--home needs a folder, not an empty text");
  if (script) {
    std::error_code ec;
    if (script->empty()) return usageError("--script needs a file, not an empty text");
    if (std::filesystem::is_directory(*script, ec))
      return usageError("--script " + *script + " is a folder, not a file");
  }
  std::string storeSource = "--store";
  if (const char* env = std::getenv("TARVOMALL_STORE_URL"); !store && env && *env) {
    store = env;
    storeSource = "TARVOMALL_STORE_URL";
  }

  std::set<std::string> apps;
  if (const char* env = std::getenv("TARVOMALL_INSTALLED_APPS"); env && *env) {
    auto named = installedApps(env);
    if (!named)
      return usageError(std::string("TARVOMALL_INSTALLED_APPS: unknown app in ") + env + " (alipay, weixin, mqq)");
    apps = std::move(*named);
  }

  // The signals are taken on the main loop (at a terminal by the session): held from every
  // thread, which is why this comes before anything starts one.
  const bool live = !script && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  if (live) tarvomall::holdTerminalSignals();
  else tarvomall::holdQuitSignals();

  // The HTTP client's thread starts now and sets up the HTTP and TLS libraries (about a
  // millisecond) beside the data folder's claim, the client's set-up and the launch, until the
  // launch's token fetch, which waits for them if need be. A return from here waits for them too:
  // the libraries' tidy-up at exit must not run while their set-up does.
  fnd::HttpClient::shared().startEarly();
  struct LibrariesReady {
    ~LibrariesReady() { fnd::HttpClient::setUpLibraries(); }
  } librariesReady;

  int scriptFd = -1;
  if (script) {
    scriptFd = ::open(script->c_str(), O_RDONLY | O_CLOEXEC);
    if (scriptFd < 0) return usageError("cannot read " + *script);
  }

  // A mistyped store address is told before anything is made on disk.
  const auto badStoreAddress = [&] {
    return usageError(storeSource + ": bad store address " + *store + " (http://HOST[:PORT] or https://HOST[:PORT])");
  };
  if (store && !store->empty() && !mall::ServerEnvironment::isStoreAddress(*store)) return badStoreAddress();

  // The data folder is this client's alone while it runs (a second one on it ends here, before
  // it reads or writes anything there), and must be writable, the database's folder with it: a
  // client that could not keep its settings and database would seem to work and lose what the
  // person does.
  std::filesystem::path homeDir = home ? std::filesystem::path(*home) : fnd::Sandbox::defaultHome();
  std::optional<std::string> refused;
  try {
    refused =
        fnd::Sandbox::claimHome(homeDir, "tarvomall", {std::filesystem::path("Documents") / mall::kCommonFolderName});
  } catch (const std::exception& e) {
    refused = "cannot use " + homeDir.string() + " as the data folder: " + e.what();
  }
  if (refused) {
    std::fprintf(stderr, "tarvomall: %s\n", fnd::escapeControls(*refused).c_str());
    return 1;
  }
  // The store address is taken (and logged) once the data folder is this client's, so that a
  // refused start says only why.
  if (store && !mall::ServerEnvironment::setLanHostOverride(*store)) return badStoreAddress();
  std::printf("TarvoMall %s\n", TARVOMALL_VERSION);
  // At a terminal the keys typed while the app starts wait, unechoed, for the first prompt.
  std::optional<tarvomall::QuietKeys> quietKeys;
  if (live) quietKeys.emplace();

  // The files written behind get their thread from the main loop once a write falls due: the start
  // makes none for its first changes (the token, the Home tab's cache), which fall due after the
  // first screen. The thread runs from then on; a flush (the exit's too) and a wait for commands
  // from a pipe, which does not run the loop, start it themselves.
  fnd::FileWriter::startThreadLater(
      [](double seconds, std::function<void()> task) { fnd::dispatch::after(seconds, std::move(task)); });
  // The database is in the data folder this client has claimed: nobody else uses it meanwhile.
  mall::VTDAOBase::setExclusiveAccess(true);
  mall::setUpClient();
  // The payment service of a development store signs with a key made on its machine.
  if (const char* key = std::getenv("TARVOMALL_PAYMENT_SERVICE_KEY"); key && *key) {
    auto& bundle = fnd::Bundle::mainBundle();
    fnd::Value services = bundle.objectForInfoDictionaryKey("OutsideServices");
    if (!services.is_object()) services = fnd::Value::object();
    services[mall::XMPayManager::kPublicKeySetting] = key;
    bundle.setInfoValue("OutsideServices", services);
  }
  tarvomall::installSampleServices();
  // Picture views load their pictures by address (the store's /images/ and /memberFile/).
  sdk::WebImageManager::installViewLoader();
  fnd::RunLoop::main().useRealClock();
  auto& app = ui::Application::shared();
  app.setInstalledSchemes(std::move(apps));
  tarvomall::Shell shell(std::cout);
  // A quit signal interrupts a running wait (a command's, or the launch's token fetch) and ends
  // the client as `quit` does; the session at a terminal takes them itself.
  auto signals = std::make_unique<tarvomall::QuitSignals>(live, [&shell](int) { shell.interrupt(); });
  // The device has a rear camera: its screen takes the sample pictures.
  sdk::ImagePickerController::setSourceType(sdk::ImagePickerSourceType::Camera, true, {sdk::kMediaTypeImage});
  sdk::ImagePickerController::setCameraDeviceAvailable(sdk::ImagePickerCameraDevice::Rear, true);
  if (demo) {
    auto window = ui::make<ui::Window>();
    window->setRootViewController(tarvomall::makeDemoScreen());
    window->makeKeyAndVisible();
  } else {
    // The app as the platform starts it: its delegate runs the launch. A quit signal stops the
    // token fetch that holds it, should the store not answer, and the client then ends.
    auto delegate = ui::make<mall::AppDelegate>();
    app.delegate = delegate;
    auto& http = fnd::HttpClient::shared();
    http.setSyncInterrupt(signals->fd());
    noticeSlowStore(http);
    delegate->didFinishLaunchingWithOptions(app, {});
    http.setSyncNotice({}, nullptr);
    http.setSyncInterrupt(-1);
    signals->take();
    if (signals->count() > 0) {
      awaitStoreChanges(*signals);
      quietKeys.reset();
      endProcess(0, signals->first());
    }
  }

  if (live) {
    signals.reset();  // the session takes its signals itself
    quietKeys.reset();  // the line editor sets the terminal up from its settings
    const int code = tarvomall::runLiveTerminal(shell, fnd::Sandbox::home() / kHistoryFile, [] {
      const tarvomall::QuitSignals quitting(true);  // the session's own have closed
      awaitStoreChanges(quitting);
    });
    endProcess(code);
  }
  // A quit signal ends the commands: it interrupts a running wait, and the input ends (also while
  // a read waits for the next line); the client then quits as `quit` does.
  tarvomall::InputLines input(script ? scriptFd : STDIN_FILENO, *signals);
  const int code = shell.run([&input] { return input.next(); }, !script && isatty(STDIN_FILENO));
  awaitStoreChanges(*signals);
  endProcess(code, signals->first());
}
