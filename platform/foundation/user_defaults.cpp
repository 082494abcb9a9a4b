#include "foundation/user_defaults.h"

#include "foundation/bundle.h"
#include "foundation/dates.h"
#include "foundation/file_writer.h"
#include "foundation/log.h"
#include "foundation/plist.h"
#include "foundation/run_loop.h"
#include "foundation/sandbox.h"

namespace fnd {

namespace {
// The standard store's file is named after the app, as the platform names it after the bundle.
std::string standardFileStem() {
  Value name = Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleName");
  if (name.is_string()) {
    std::string stem = name.get<std::string>();
    // A name that could leave the preferences folder is not used as a file name.
    if (!stem.empty() && stem.find('/') == std::string::npos && stem != "." && stem != "..") return stem;
  }
  return "UserDefaults";
}

// XML, unless a value is beyond what XML carries (U+0000 and other control characters, dates
// outside the years 1 to 9999): then the binary form, which keeps it; reading takes either.
std::optional<std::string> encode(const Value& values) {
  auto bytes = plist::write(values, plist::Format::Xml);
  if (!bytes) bytes = plist::write(values, plist::Format::Binary);
  return bytes;
}
}  // namespace

void UserDefaults::Keyed::assign(Value dict) {
  dict_ = dict.is_object() ? std::move(dict) : Value::object();
  index_.clear();
  const auto& entries = dict_.get_ref<const Value::object_t&>();
  index_.reserve(entries.size());
  std::size_t at = 0;
  for (const auto& [key, value] : entries) index_.emplace(key, at++);
}

const Value* UserDefaults::Keyed::find(std::string_view key) const {
  auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  const auto& entries = dict_.get_ref<const Value::object_t&>();
  return &(entries.begin() + static_cast<std::ptrdiff_t>(it->second))->second;
}

void UserDefaults::Keyed::set(std::string_view key, Value value) {
  auto& entries = dict_.get_ref<Value::object_t&>();
  if (auto it = index_.find(key); it != index_.end()) {
    (entries.begin() + static_cast<std::ptrdiff_t>(it->second))->second = std::move(value);
    return;
  }
  entries.emplace_back(std::string(key), std::move(value));
  index_.emplace(std::string(key), entries.size() - 1);
}

UserDefaults& UserDefaults::standardUserDefaults() {
  static UserDefaults store;
  static std::mutex homeMutex;
  std::lock_guard homeLock(homeMutex);
  auto file = Sandbox::preferences() / (standardFileStem() + ".plist");
  std::shared_ptr<FileWriter> previous;
  {
    MutexLock lock(store.mutex_);
    if (store.file_ == file) return store;
    // What the earlier home's file is still owed goes there, from a copy of its values: the
    // store moves on to the new home's at once.
    if (store.writer_ && store.writer_->hasPendingWrite()) {
      previous = store.writer_;
      previous->schedule([last = store.stored_.value()] { return encode(last); });
    }
    store.file_ = std::move(file);
    store.writer_.reset();
    store.registered_.assign(Value::object());
    store.loadLocked();
  }
  if (previous) previous->flush();
  return store;
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
  MutexLock lock(mutex_);
  loadLocked();
}

UserDefaults::~UserDefaults() {
  if (writer_) writer_->flush();  // not under the lock: the write takes it
}

void UserDefaults::loadLocked() {
  auto bytes = Sandbox::readFile(file_);
  std::optional<Value> v;
  std::string why = "not a dictionary";
  if (bytes) v = plist::read(*bytes, &why);
  if (bytes && (!v || !v->is_object())) {
    // A damaged file is read as an empty store and kept beside it, time in its name, for a look.
    const std::string stamp = formatDate(RunLoop::main().wallNow(), "yyyyMMdd-HHmmss", "UTC", "en_US_POSIX");
    std::filesystem::path aside;
    bool kept = false;
    for (int n = 1; !kept && n < 100 && Sandbox::exists(file_); ++n) {
      aside = file_.string() + ".damaged-" + stamp + (n > 1 ? "-" + std::to_string(n) : "");
      kept = Sandbox::move(file_, aside);
    }
    log("user defaults: " + file_.filename().string() + " is damaged (" + why + "), " +
        (kept ? "kept aside as " + aside.filename().string() : std::string("could not be moved aside")));
    v.reset();
  }
  stored_.assign(v ? std::move(*v) : Value::object());
}

void UserDefaults::scheduleWriteLocked(bool keptAtExit) {
  if (!writer_) writer_ = std::make_shared<FileWriter>(file_);
  // The values as they are when the write is made: the changes since are in it too.
  writer_->schedule(
      [this, writer = writer_.get()]() -> std::optional<std::string> {
        Value values;
        {
          MutexLock lock(mutex_);
          if (writer_.get() != writer) return std::nullopt;  // the store has moved to another file
          values = stored_.value();
        }
        return encode(values);
      },
      keptAtExit);
}

std::optional<Value> UserDefaults::lookupLocked(std::string_view key) const {
  if (const Value* v = stored_.find(key)) return *v;
  if (const Value* v = registered_.find(key)) return *v;
  return std::nullopt;
}

std::optional<Value> UserDefaults::objectForKey(std::string_view key) const {
  MutexLock lock(mutex_);
  return lookupLocked(key);
}

bool UserDefaults::holds(std::string_view key, const Value& value) const {
  MutexLock lock(mutex_);
  const Value* now = stored_.find(key);
  return now && *now == value;
}

bool UserDefaults::setObject(std::string_view key, const Value& value) { return store(key, value, true); }

bool UserDefaults::setObjectWrittenBehind(std::string_view key, const Value& value) {
  return store(key, value, false);
}

bool UserDefaults::store(std::string_view key, const Value& value, bool keptAtExit) {
  if (value.is_null()) return removeObject(key);
  if (!plist::isPropertyList(value)) return false;
  MutexLock lock(mutex_);
  // The same value again changes nothing: no write (one pending already holds it).
  if (const Value* now = stored_.find(key); now && *now == value) return true;
  stored_.set(key, value);
  scheduleWriteLocked(keptAtExit);
  return true;
}

bool UserDefaults::removeObject(std::string_view key) {
  MutexLock lock(mutex_);
  if (!stored_.find(key)) return true;
  Value next = stored_.value();
  next.erase(std::string(key));
  stored_.assign(std::move(next));
  scheduleWriteLocked();
  return true;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
  auto v = objectForKey(key);
  if (!v || !(v->is_string() || v->is_number())) return std::nullopt;
  return textForm(*v);
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
  auto v = objectForKey(key);
  return v ? longLongValue(*v) : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
  auto v = objectForKey(key);
  return v ? doubleValue(*v) : 0.0;
}

bool UserDefaults::boolForKey(std::string_view key) const {
  auto v = objectForKey(key);
  return v && boolValue(*v);
}

std::optional<Value> UserDefaults::arrayForKey(std::string_view key) const {
  auto v = objectForKey(key);
  if (!v || !v->is_array()) return std::nullopt;
  return v;
}

std::optional<Value> UserDefaults::dictionaryForKey(std::string_view key) const {
  auto v = objectForKey(key);
  if (!v || !v->is_object()) return std::nullopt;
  return v;
}

std::optional<std::string> UserDefaults::dataForKey(std::string_view key) const {
  auto v = objectForKey(key);
  if (!v || !plist::isData(*v)) return std::nullopt;
  return plist::dataBytes(*v);
}

std::optional<double> UserDefaults::dateForKey(std::string_view key) const {
  auto v = objectForKey(key);
  return v ? plist::dateSeconds(*v) : std::nullopt;
}

bool UserDefaults::setData(std::string_view key, std::string_view bytes) {
  return setObject(key, plist::makeData(bytes));
}

bool UserDefaults::setDate(std::string_view key, double secondsSince1970) {
  return setObject(key, plist::makeDate(secondsSince1970));
}

void UserDefaults::registerDefaults(const Value& dictionary) {
  if (!dictionary.is_object()) return;
  MutexLock lock(mutex_);
  for (const auto& [key, value] : dictionary.items())
    if (plist::isPropertyList(value)) registered_.set(key, value);
}

Value UserDefaults::dictionaryRepresentation() const {
  MutexLock lock(mutex_);
  Keyed all = registered_;
  for (const auto& [key, value] : stored_.value().items()) all.set(key, value);
  return all.value();
}

bool UserDefaults::synchronize() {
  std::shared_ptr<FileWriter> writer;
  {
    MutexLock lock(mutex_);
    writer = writer_;
  }
  return !writer || writer->flush();
}

}  // namespace fnd
