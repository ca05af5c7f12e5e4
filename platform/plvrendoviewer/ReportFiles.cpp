/*
 * Claims output names in a folder and moves finished temporary files onto them without replacing
 * an existing file. Add reserves a name by creating its ".part" file exclusively. Commit renames
 * each file in the order added, and the destructor deletes the .part files of anything never
 * committed.
 */
#include "platform/plvrendoviewer/ReportFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

fs::path Numbered(const fs::path& folder, const std::string& stem, const std::string& ext, int n)
{
	// An n below 2 gives the bare name: 1 gives report.pdf, 3 gives report-3.pdf.
	return folder / (n < 2 ? stem + "." + ext : stem + "-" + std::to_string(n) + "." + ext);
}

fs::path PartOf(const fs::path& final)
{
	fs::path tmp = final;
	tmp += ".part";
	return tmp;
}

[[noreturn]] void Fail(const char* what, const fs::path& file, int error)
{
	throw std::runtime_error(std::string(what) + " " + file.string() + ": " + std::strerror(error));
}

// Renames without replacing: false when the name is taken. Where the file system cannot rename
// so, a hard link claims the name as surely.
bool RenameNoReplace(const fs::path& from, const fs::path& to)
{
	if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
		return true;
	if (errno == EEXIST)
		return false;
	// Only a file system lacking the no-replace rename falls back to a hard link; any other error
	// throws.
	if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
		Fail("cannot rename to", to, errno);
	if (::link(from.c_str(), to.c_str()) != 0)
	{
		if (errno == EEXIST)
			return false;
		Fail("cannot rename to", to, errno);
	}
	::unlink(from.c_str());
	return true;
}

}  // namespace

CPendingFiles::~CPendingFiles()
{
	std::error_code ec;
	for (const File& f : m_Files)
		fs::remove(f.tmp, ec);
}

fs::path CPendingFiles::Add(const fs::path& folder, const std::string& stem, const std::string& ext)
{
	for (int n = 1;; ++n)
	{
		const fs::path final = Numbered(folder, stem, ext, n);
		std::error_code ec;
		if (fs::exists(final, ec))
			continue;
		const fs::path tmp = PartOf(final);
		// O_EXCL makes creation fail with EEXIST when the .part already exists, so two writers
		// never share a temporary file.
		const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
		if (fd < 0)
		{
			if (errno == EEXIST)
				continue;  // being written by another
			Fail("cannot write", tmp, errno);
		}
		::close(fd);
		m_Files.push_back({folder, stem, ext, tmp, final});
		return tmp;
	}
}

std::vector<fs::path> CPendingFiles::Commit()
{
	std::vector<fs::path> done;
	for (File& f : m_Files)
	{
		// When the name was taken meanwhile, tries stem-2 onwards, skipping names whose .part
		// another writer holds.
		for (int n = 2; !RenameNoReplace(f.tmp, f.final); ++n)
		{
			f.final = Numbered(f.folder, f.stem, f.ext, n);
			std::error_code ec;
			while (fs::exists(PartOf(f.final), ec))  // claimed by another
				f.final = Numbered(f.folder, f.stem, f.ext, ++n);
		}
		f.tmp.clear();
		done.push_back(f.final);
	}
	// Emptied so the destructor removes nothing once every file is committed.
	m_Files.clear();
	return done;
}
