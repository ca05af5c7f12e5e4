/*
 * A process-wide context that records failed release assertions and never stops execution, plus a
 * diagnostics list, the login record and a thread-id helper. All assertion state sits behind one
 * mutex. Each failure is counted and appended with a timestamp and process id to an optional log
 * file. It goes to stderr when echo is on or the log was not written, and is kept in a list capped
 * at 10000 reports. After one failed append the log is skipped until SetAssertionLog sets a path
 * again.
 */
#include "platform/plvnamesolver/ApplicationContext.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fmt/format.h>

BOOL CApplicationContext::AreReleaseAssertionsEnabled() const
{
	std::lock_guard lock(m_Mutex);
	return m_bEnabled;
}

void CApplicationContext::EnableReleaseAssertions(BOOL bEnable)
{
	std::lock_guard lock(m_Mutex);
	m_bEnabled = bEnable;
}

void CApplicationContext::SetEchoAssertions(BOOL bEcho)
{
	std::lock_guard lock(m_Mutex);
	m_bEcho = bEcho;
}

void CApplicationContext::SetAssertionLog(const std::string& path)
{
	std::lock_guard lock(m_Mutex);
	m_strLog = path;
	// Clearing both flags lets a new path be tried even after the previous log failed.
	m_bLogWritten = m_bLogFailed = false;
}

long CApplicationContext::GetAssertionCount() const
{
	std::lock_guard lock(m_Mutex);
	return m_nCount;
}

std::string CApplicationContext::GetAssertionLogWritten() const
{
	std::lock_guard lock(m_Mutex);
	return m_bLogWritten ? m_strLog : std::string();
}

void CApplicationContext::AssertAlwaysFailedLine(const char* condition, std::uint64_t threadId, const char* method,
												 const char* file, int line)
{
	// Null pointers become empty texts, so neither the report nor the message below reads a null.
	AssertionReport r{condition ? condition : "", threadId, method ? method : "", file ? file : "", line};
	// The message is formatted before the lock is taken, so formatting never holds the mutex.
	const std::string text = fmt::format("assertion failed: {} (thread {}, {}, {}:{})", r.condition.GetString(),
										 threadId, r.method.GetString(), r.file.GetString(), line);
	std::lock_guard lock(m_Mutex);
	++m_nCount;
	bool bLogged = false;
	if (!m_strLog.empty() && !m_bLogFailed)
	{
		const std::time_t now = std::time(nullptr);
		std::tm tm{};
		localtime_r(&now, &tm);
		// tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
		bLogged = AfxAppendToLog(m_strLog, fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} kvz[{}] {}\n", tm.tm_year + 1900,
													   tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
													   static_cast<int>(::getpid()), text));
		m_bLogWritten = m_bLogWritten || bLogged;
		// One failed append makes every later report skip the log until SetAssertionLog is called.
		m_bLogFailed = !bLogged;
	}
	// Never lost: without a log it goes to stderr.
	if (m_bEcho || !bLogged)
		std::fprintf(stderr, "%s\n", text.c_str());
	// Bounded: a loop that keeps failing must not grow memory without end.
	if (m_Reports.size() >= 10000)
		m_Reports.erase(m_Reports.begin());
	m_Reports.push_back(std::move(r));
}

std::vector<AssertionReport> CApplicationContext::GetAssertionReports() const
{
	std::lock_guard lock(m_Mutex);
	return m_Reports;
}

void CApplicationContext::ClearAssertionReports()
{
	std::lock_guard lock(m_Mutex);
	m_Reports.clear();
}

CApplicationContext* AfxGetApplicationContext()
{
	// Allocated once and never deleted, so the pointer stays valid even during static destruction.
	static CApplicationContext* context = new CApplicationContext;
	return context;
}

bool AfxAppendToLog(const std::string& path, const std::string& entry)
{
	std::error_code ec;
	// The error is ignored: a folder that cannot be made makes the open below fail, which returns
	// false.
	std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
	// O_APPEND places every write at the file's current end.
	const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
	if (fd < 0)
		return false;
	size_t done = 0;
	// A short write goes on from `done`; EINTR retries. A zero return or any other error stops
	// with `done` short, so the result is false.
	while (done < entry.size())
	{
		const ssize_t n = ::write(fd, entry.data() + done, entry.size() - done);
		if (n > 0)
			done += static_cast<size_t>(n);
		else if (n == 0 || errno != EINTR)
			break;
	}
	// A failing close also counts as not written.
	return ::close(fd) == 0 && done == entry.size();
}

std::uint64_t AfxGetCurrentThreadId()
{
	// The kernel's thread id, distinct for each live thread of the process.
	return static_cast<std::uint64_t>(::syscall(SYS_gettid));
}

BOOL CDiagnostic::HasErrors() const
{
	for (auto& i : m_Items)
		if (i.type == Error)
			return TRUE;
	return FALSE;
}

CString CDiagnostic::ToString() const
{
	CString out;
	for (auto& i : m_Items)
	{
		// A newline only between items: no trailing one, and an empty list gives an empty string.
		if (!out.IsEmpty())
			out += '\n';
		out += i.text;
	}
	return out;
}

CLoginInfos* AfxGetLoginInfos()
{
	// Defaults are user "sa" and an empty company name.
	static CLoginInfos infos{"sa", ""};
	return &infos;
}

void AfxSetLoginUser(const CString& userName)
{
	AfxGetLoginInfos()->m_strUserName = userName;
}
