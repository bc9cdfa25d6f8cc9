#pragma once
// Named loggers writing to the console (error stream, INFO and above) and to
// a daily file logs/error_<YYYY-MM-DD>.log beside the executable (WARNING and
// above). The logs folder and the file are made on the first record that
// reaches the file; when they cannot be made (a folder the user cannot
// write), that is said once on the console and records go to the console
// only. A small module of our own: the line formats and the shutdown
// behaviour are specific to this program.

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quarvel {

enum class LogLevel { Debug = 10, Info = 20, Warning = 30, Error = 40, Critical = 50 };

class LogHandler;  // console or file handler (logutil.cpp)

class Logger {
 public:
  explicit Logger(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  void info(const std::string& message);
  void warning(const std::string& message);
  void error(const std::string& message);
  // ERROR with the failure being handled: the console shows its text and
  // where in the input it arose; the log file also gets its kind and the
  // place in the program that raised it.
  void error(const std::string& message, const std::exception& failure);
  // A record with details below it: console_details on the console,
  // file_details in the log file.
  void log(LogLevel level, const std::string& message, const std::string& file_details = {},
           const std::string& console_details = {});
  // A record for the log file only (the console has been told otherwise).
  void to_file(LogLevel level, const std::string& message, const std::string& details = {});

  // Handlers attached to this logger (get_logger adds a file and a console handler).
  std::vector<std::shared_ptr<LogHandler>> handlers;
  LogLevel level = LogLevel::Debug;

 private:
  std::string name_;
};

// The logger of that name, process-wide, with a new file and console handler
// attached. Writes nothing yet.
Logger& get_logger(const std::string& name);
// The logger of that name as it stands, without attaching handlers, or
// nullptr while it has no handlers (never obtained, or shut down): for code
// that reports through a module's logger obtained earlier by get_logger.
Logger* find_logger(const std::string& name);
// The run's own logger for the stages after reading: the one the driver
// obtained, or a new one when a stage runs alone (as in a test).
Logger& driver_logger();
// Closes and detaches the logger's handlers, then flushes and closes every
// handler of the process (closed file handlers reopen on their next record).
void shutdown_logger(Logger& logger);

// The run's record (quarvel.log) takes a copy of every text the console
// shows while a receiver is set; the run sets it and clears it (nullptr).
using ConsoleCopy = std::function<void(const std::string& text)>;
void set_console_copy(ConsoleCopy copy);
// Text for the console (the error stream, as is) and its copy.
void write_console(const std::string& text);
// Text for the run's record alone (what the console does not show, such as
// the compiler's error stream), one or more lines without the last break.
void write_record_only(const std::string& text);
// The local date and time now, as YYYY-MM-DD HH:MM:SS, on the log's clock.
std::string local_time_text();

// Folder that holds "logs"; the executable's folder unless a test overrides it.
void set_log_base_dir_for_testing(const std::string& dir);
// The clock that stamps records and dates log files; the system clock unless a
// test sets another one (an empty function restores the system clock).
void set_log_clock_for_testing(std::function<std::chrono::system_clock::time_point()> clock);

}  // namespace quarvel
