// Runs an outside program through the wide (UTF-16) process API, so that
// the program, its folder and its arguments may have any name.
#include "platform/process.hpp"

#include <string>

#include "platform/errors.hpp"
#include "platform/hostfs.hpp"
#include "platform/windows/wide.hpp"

namespace quarvel::process {

namespace {

// A kernel handle closed when it goes out of scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  HANDLE get() const { return h_; }
  void reset(HANDLE h = nullptr) {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

[[noreturn]] void fail(const std::string& what, DWORD code) {
  throw QuarvelError(what + ": " + wide::error_text(code));
}

// The system's last error is read before any text is built, which could
// disturb it.
[[noreturn]] void fail_last(const char* action, const std::string& subject) {
  const DWORD code = ::GetLastError();
  fail(action + subject, code);
}

// Quotes one argument so that the C runtime's command-line splitting gives it
// back unchanged: backslashes are literal unless they precede a quote.
void append_quoted(std::wstring& cmd, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    cmd += arg;
    return;
  }
  cmd += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
    } else if (c == L'"') {
      cmd.append(backslashes * 2 + 1, L'\\');
      cmd += L'"';
      backslashes = 0;
    } else {
      cmd.append(backslashes, L'\\');
      cmd += c;
      backslashes = 0;
    }
  }
  cmd.append(backslashes * 2, L'\\');
  cmd += L'"';
}

void open_pipe(Handle& read_end, Handle& write_end, const std::string& program) {
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  // A large buffer lets a chatty child write on between our reads.
  if (!::CreatePipe(&r, &w, &sa, 1 << 20)) fail_last("Could not start ", program);
  read_end.reset(r);
  write_end.reset(w);
  // Only the child's end is inherited.
  if (!::SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0)) fail_last("Could not start ", program);
}

// Reads what the pipe holds without blocking; false once the writer is gone
// and the pipe is empty.
bool drain(HANDLE pipe, std::string& out) {
  for (;;) {
    DWORD available = 0;
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
      return false;  // ERROR_BROKEN_PIPE: the writing end is closed
    if (available == 0) return true;
    char buf[65536];
    DWORD got = 0;
    const DWORD want = available < sizeof buf ? available : static_cast<DWORD>(sizeof buf);
    if (!::ReadFile(pipe, buf, want, &got, nullptr)) return false;
    out.append(buf, got);
  }
}

void stop(HANDLE process) {
  ::TerminateProcess(process, 1);
  ::WaitForSingleObject(process, INFINITE);
}

}  // namespace

Result run(const std::string& program_path, const std::vector<std::string>& args,
           const std::string& workdir, std::chrono::milliseconds limit) {
  // Messages show the program as the host names it.
  const std::string program = hostfs::display(program_path);
  const std::wstring wprogram = hostfs::to_host(program_path).wstring();
  const std::wstring wworkdir = hostfs::to_host(workdir).wstring();
  std::wstring cmd;
  append_quoted(cmd, wprogram);
  for (const std::string& a : args) {
    cmd += L' ';
    append_quoted(cmd, wide::widen(a));
  }

  Handle out_read, out_write, err_read, err_write;
  open_pipe(out_read, out_write, program);
  open_pipe(err_read, err_write, program);
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle null_in(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                               OPEN_EXISTING, 0, nullptr));
  if (null_in.get() == INVALID_HANDLE_VALUE) fail_last("Could not start ", program);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = null_in.get();
  si.hStdOutput = out_write.get();
  si.hStdError = err_write.get();
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command-line buffer.
  std::wstring cmd_buffer = cmd;
  if (!::CreateProcessW(nullptr, cmd_buffer.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, wworkdir.c_str(), &si, &pi))
    fail_last("Could not start ", program);
  Handle process(pi.hProcess);
  Handle thread(pi.hThread);
  // Our copies of the child's ends must go, or the pipes never report their end.
  out_write.reset();
  err_write.reset();
  null_in.reset();

  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(limit.count());
  Result result;
  bool out_open = true, err_open = true;
  for (;;) {
    if (out_open) out_open = drain(out_read.get(), result.out);
    if (err_open) err_open = drain(err_read.get(), result.err);
    const DWORD state = ::WaitForSingleObject(process.get(), 0);
    if (state == WAIT_OBJECT_0) break;
    if (state == WAIT_FAILED) {
      const DWORD code = ::GetLastError();
      stop(process.get());
      fail("Could not wait for " + program, code);
    }
    if (::GetTickCount64() >= deadline) {
      stop(process.get());
      throw QuarvelError(describe_timeout(program, limit));
    }
    // Anonymous pipes cannot be waited on: wait a little for the child to
    // exit or to write more. With both pipes closed only its exit is left.
    const ULONGLONG now = ::GetTickCount64();
    const ULONGLONG remaining = now >= deadline ? 0 : deadline - now;
    const ULONGLONG slice = (out_open || err_open) && remaining > 10 ? 10 : remaining;
    ::WaitForSingleObject(process.get(), static_cast<DWORD>(slice < 0xFFFFFFF0ull ? slice : 0xFFFFFFF0ull));
  }
  // The child has ended: take what it left in the pipes. A grandchild still
  // holding a pipe open does not keep us waiting.
  if (out_open) drain(out_read.get(), result.out);
  if (err_open) drain(err_read.get(), result.err);

  DWORD code = 0;
  if (!::GetExitCodeProcess(process.get(), &code))
    fail_last("Could not read the exit status of ", program);
  result.exit_status = static_cast<int>(code);
  return result;
}

}  // namespace quarvel::process
