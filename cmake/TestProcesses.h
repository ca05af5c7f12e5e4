#pragma once
// Tests of what several kvz processes do at the same moment to one file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

// Runs `work(i)` for i in [0, n) in as many forked processes at once, and waits for them all: the
// test fails for each process whose work did not return true.
inline void RunInProcesses(int n, const std::function<bool(int)>& work)
{
	std::vector<pid_t> children;
	for (int i = 0; i < n; ++i)
	{
		const pid_t pid = ::fork();
		ASSERT_GE(pid, 0);
		if (pid == 0)
			::_exit(work(i) ? 0 : 1);
		children.push_back(pid);
	}
	for (pid_t pid : children)
	{
		int status = 0;
		ASSERT_EQ(::waitpid(pid, &status, 0), pid);
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << pid << " status " << status;
	}
}
