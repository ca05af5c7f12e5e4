#pragma once
// What the benchmarks that time whole kvz processes share: running one, the median of a series
// and the machine's load as the figures are taken.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace kvzbench {

// Runs a program, its output appended to the file (or thrown away); false when it fails. Its CPU
// seconds (user and system) in *pCpu.
inline bool RunProgram(const std::vector<std::string>& argv, const std::string& output = "/dev/null",
					   double* pCpu = nullptr)
{
	const pid_t pid = fork();
	if (pid == 0)
	{
		const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
		dup2(out, 1);
		dup2(out, 2);
		std::vector<char*> args;
		for (const std::string& a : argv)
			args.push_back(const_cast<char*>(a.c_str()));
		args.push_back(nullptr);
		execv(args[0], args.data());
		_exit(127);
	}
	int status = 0;
	rusage uso{};
	if (pid <= 0 || wait4(pid, &status, 0, &uso) != pid)
		return false;
	if (pCpu)
		*pCpu = static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
				static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline double Mediana(std::vector<double> v)
{
	std::sort(v.begin(), v.end());
	return v.empty() ? 0 : v[v.size() / 2];
}

// The load averages of 1, 5 and 15 minutes.
inline std::string Carico()
{
	std::ifstream f("/proc/loadavg");
	std::string a, b, c;
	f >> a >> b >> c;
	return a + " " + b + " " + c;
}

}  // namespace kvzbench
