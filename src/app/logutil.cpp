/*
 * Sends log records to a dated file and to the console. A Logger drops records below its own
 * level, stamps the rest with the time and passes them to its handlers, which apply thresholds of
 * their own: the file takes warnings and above, the console information and above. Loggers stay in
 * a table by name for the life of the process. Handlers belong to their logger and are also listed
 * weakly in a registry, through which shutdown_logger reaches those of other loggers.
 */
#include "app/logutil.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>

#include "platform/errors.hpp"
#include "app/failure_report.hpp"
#include "platform/console.hpp"
#include "platform/hostfs.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

namespace {

using Clock = std::chrono::system_clock;

// Holds references to the caller's texts, so a record is good only during the call that made it; a
// handler must not keep it.
struct LogRecord {
  Clock::time_point time;
  LogLevel level;
  const std::string& message;
  const std::string& file_details;
  const std::string& console_details;
  bool to_console;
};

std::string& base_dir_override() {
  static std::string dir;
  return dir;
}

std::function<Clock::time_point()>& clock_override() {
  static std::function<Clock::time_point()> clock;
  return clock;
}

// An empty override means the system clock.
Clock::time_point now() {
  const auto& clock = clock_override();
  return clock ? clock() : Clock::now();
}

std::tm local_tm(Clock::time_point t) {
  const std::time_t secs = Clock::to_time_t(t);
  std::tm tm{};
#ifdef _WIN32
  // The Windows function takes the result first and the time second, the reverse of localtime_r.
  localtime_s(&tm, &secs);
#else
  localtime_r(&secs, &tm);
#endif
  return tm;
}

std::string date_text(Clock::time_point t) {
  const std::tm tm = local_tm(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

// YYYY-MM-DD HH:MM:SS,mmm in local time, milliseconds cut off (not rounded).
std::string asctime_text(Clock::time_point t) {
  const std::tm tm = local_tm(t);
  const auto since_epoch = std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch());
  // The second remainder keeps the result within 0 to 999 for times before the epoch: -1 gives -1,
  // then 999, then 999.
  const long long millis = ((since_epoch.count() % 1000) + 1000) % 1000;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d,%03lld", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return buf;
}

// Pads to the length of "CRITICAL", so the colons line up: "INFO" gets four spaces.
std::string padded_level(LogLevel level) {
  std::string name;
  switch (level) {
    case LogLevel::Debug: name = "DEBUG"; break;
    case LogLevel::Info: name = "INFO"; break;
    case LogLevel::Warning: name = "WARNING"; break;
    case LogLevel::Error: name = "ERROR"; break;
    case LogLevel::Critical: name = "CRITICAL"; break;
  }
  if (name.size() < 8) name.append(8 - name.size(), ' ');
  return name;
}

// The formatted line, then the failure details on the lines below, then the
// record's own line break.
std::string finish_record(std::string line, const std::string& details) {
  if (!details.empty()) {
    // The break is added only when the line lacks one: "a" with details "b" gives "a", "b" on two
    // lines, with no empty line between them.
    if (line.empty() || line.back() != '\n') line += '\n';
    line += details;
  }
  line += '\n';
  return line;
}

ConsoleCopy& console_copy() {
  static ConsoleCopy copy;
  return copy;
}

// Console text from this code goes through here, so that the copy gets the same text as the
// console. An empty function means no copy is wanted.
void write_stderr(const std::string& text) {
  console::write_err(text);
  if (const ConsoleCopy& copy = console_copy()) copy(text);
}

// Weak pointers, so that being listed does not keep a handler and its open file alive.
std::vector<std::weak_ptr<LogHandler>>& all_handlers() {
  static std::vector<std::weak_ptr<LogHandler>> handlers;
  return handlers;
}

std::map<std::string, std::unique_ptr<Logger>>& all_loggers() {
  static std::map<std::string, std::unique_ptr<Logger>> loggers;
  return loggers;
}

}  // namespace

// The shared gate in front of emit: a record must reach the threshold, and one made by
// Logger::to_file passes over handlers that are the console.
class LogHandler {
 public:
  explicit LogHandler(LogLevel threshold) : threshold_(threshold) {}
  virtual ~LogHandler() = default;
  LogHandler(const LogHandler&) = delete;
  LogHandler& operator=(const LogHandler&) = delete;

  void handle(const LogRecord& record) {
    if (record.level >= threshold_ && (record.to_console || !is_console())) emit(record);
  }
  virtual bool is_console() const { return false; }
  virtual void flush() {}
  virtual void close() {}

 protected:
  virtual void emit(const LogRecord& record) = 0;

 private:
  LogLevel threshold_;
};

namespace {

class ConsoleHandler final : public LogHandler {
 public:
  ConsoleHandler() : LogHandler(LogLevel::Info) {}
  void flush() override { std::fflush(stderr); }
  bool is_console() const override { return true; }

 protected:
  void emit(const LogRecord& r) override {
    // The console gets no time, and gets the plain form of the failure details; the file gets the
    // time and the full form.
    write_stderr(finish_record(padded_level(r.level) + " : " + r.message, r.console_details));
  }
};

// Log folders that could not be made or written in this process: said once,
// then left alone.
std::vector<std::string>& unwritable_log_paths() {
  static std::vector<std::string> paths;
  return paths;
}

// Appends to its file, which it opens on the first record that reaches it,
// and again after a close.
class FileHandler final : public LogHandler {
 public:
  explicit FileHandler(std::string path) : LogHandler(LogLevel::Warning), path_(std::move(path)) {}
  void flush() override {
    if (out_.is_open()) out_.flush();
  }
  void close() override {
    if (out_.is_open()) out_.close();
  }

 protected:
  void emit(const LogRecord& r) override {
    const std::string text = finish_record(
        asctime_text(r.time) + " | " + padded_level(r.level) + " : " + r.message, r.file_details);
    if (!out_.is_open() && !open()) return;
    out_ << text;
    // Flushed with each record, so that a full disk shows in the stream's state now and the record
    // is on its way to disk if the run dies.
    out_.flush();
    if (!out_) {
      give_up("Could not write to log file " + hostfs::display(path_));
      out_.close();
    }
  }

 private:
  // Makes the logs folder when missing and opens the file for appending.
  bool open() {
    auto& given_up = unwritable_log_paths();
    // The list is shared in the process, so another handler for the same path stays quiet as well.
    if (std::find(given_up.begin(), given_up.end(), path_) != given_up.end()) return false;
    const std::string folder = winpath::folder(path_);
    if (!hostfs::is_dir(folder)) {
      try {
        hostfs::make_dir(folder);
      } catch (const QuarvelError& failure) {
        give_up(failure.what());
        return false;
      }
    }
    // Opening a stream need not set errno, so an older error could otherwise be named as the
    // cause; zero gives "unknown reason".
    errno = 0;
    out_.clear();
    // Text mode: the platform's line break ends every line.
    out_.open(hostfs::to_host(path_), std::ios::out | std::ios::app);
    if (!out_.is_open()) {
      give_up("Could not open log file " + hostfs::display(path_) + ": " +
              (errno ? std::strerror(errno) : "unknown reason"));
      return false;
    }
    return true;
  }

  // Says once why nothing reaches the log file; the console still gets
  // every record.
  void give_up(const std::string& problem) {
    // Written straight to the console, since a warning through the logger would come back to this
    // handler.
    unwritable_log_paths().push_back(path_);
    write_stderr(padded_level(LogLevel::Warning) + " : " + problem +
                 ". Messages go to the console only.\n");
  }

  std::string path_;
  std::ofstream out_;
};

// The returned pointer is the owner; the registry just watches. Clearing out expired entries first
// keeps the registry from growing as loggers are set up and shut down.
template <typename H, typename... Args>
std::shared_ptr<LogHandler> make_handler(Args&&... args) {
  std::shared_ptr<LogHandler> handler = std::make_shared<H>(std::forward<Args>(args)...);
  auto& registry = all_handlers();
  std::erase_if(registry, [](const std::weak_ptr<LogHandler>& w) { return w.expired(); });
  registry.push_back(handler);
  return handler;
}

}  // namespace

void Logger::info(const std::string& message) { log(LogLevel::Info, message); }

void Logger::warning(const std::string& message) { log(LogLevel::Warning, message); }

void Logger::error(const std::string& message) { log(LogLevel::Error, message); }

// The two handlers get different texts of the same failure, one for the log file and one for the
// console.
void Logger::error(const std::string& message, const std::exception& failure) {
  log(LogLevel::Error, message, failure_log_details(failure, {}),
      failure_plain_text(failure, {}));
}

void Logger::log(LogLevel record_level, const std::string& message,
                 const std::string& file_details, const std::string& console_details) {
  if (record_level < level) return;
  const LogRecord record{now(), record_level, message, file_details, console_details, true};
  for (const auto& handler : handlers) handler->handle(record);
}

// The file handler's own threshold still applies, so a record below Warning sent this way is
// written nowhere.
void Logger::to_file(LogLevel record_level, const std::string& message,
                     const std::string& details) {
  if (record_level < level) return;
  const LogRecord record{now(), record_level, message, details, {}, false};
  for (const auto& handler : handlers) handler->handle(record);
}

// Each call adds a file and a console handler, so a second call for a logger still in use would
// show its messages twice. driver_logger asks find_logger first for that reason.
Logger& get_logger(const std::string& name) {
  const std::string& override_dir = base_dir_override();
  const std::string base = override_dir.empty() ? hostfs::executable_dir() : override_dir;
  const std::string logs = winpath::join(base, "logs");

  auto& slot = all_loggers()[name];
  if (!slot) slot = std::make_unique<Logger>(name);
  Logger& logger = *slot;
  logger.level = LogLevel::Debug;

  // The date is fixed when the handler is made; a run that passes midnight stays with the file it
  // began.
  const std::string file = winpath::join(logs, "error_" + date_text(now()) + ".log");
  logger.handlers.push_back(make_handler<FileHandler>(file));
  logger.handlers.push_back(make_handler<ConsoleHandler>());
  return logger;
}

Logger* find_logger(const std::string& name) {
  const auto& loggers = all_loggers();
  const auto it = loggers.find(name);
  // A logger that was shut down is still in the table but has no handlers. It counts as not found,
  // so that driver_logger fits it out again.
  if (it == loggers.end() || it->second->handlers.empty()) return nullptr;
  return it->second.get();
}

Logger& driver_logger() {
  if (Logger* existing = find_logger("quarvel")) return *existing;
  return get_logger("quarvel");
}

// Takes the logger's handlers away, then flushes and closes whatever handlers are still alive,
// other loggers' included. A file handler closed that way opens its file again on its next record.
void shutdown_logger(Logger& logger) {
  // A copy, because the loop removes from logger.handlers. It also keeps the handlers alive, so
  // the registry pass meets them again and close must bear a second call.
  const auto own = logger.handlers;
  for (const auto& handler : own) {
    handler->close();
    std::erase(logger.handlers, handler);
  }
  auto& registry = all_handlers();
  for (auto it = registry.rbegin(); it != registry.rend(); ++it) {
    if (const auto handler = it->lock()) {
      handler->flush();
      handler->close();
    }
  }
  std::erase_if(registry, [](const std::weak_ptr<LogHandler>& w) { return w.expired(); });
}

void set_console_copy(ConsoleCopy copy) { console_copy() = std::move(copy); }

void write_console(const std::string& text) { write_stderr(text); }

// Reaches the console copy but not the console, and adds the line break itself, unlike
// write_console. Without a copy set, the text is dropped.
void write_record_only(const std::string& text) {
  if (const ConsoleCopy& copy = console_copy()) copy(text + "\n");
}

std::string local_time_text() {
  const std::string stamp = asctime_text(now());
  // Cuts the milliseconds off at the comma: a time of 12:30:45,123 ends as 12:30:45.
  return stamp.substr(0, stamp.find(','));
}

void set_log_base_dir_for_testing(const std::string& dir) { base_dir_override() = dir; }

void set_log_clock_for_testing(std::function<Clock::time_point()> clock) {
  clock_override() = std::move(clock);
}

}  // namespace quarvel
