#pragma once
// The files of one report, written under temporary names and renamed together once all are done.
// Another kvz printing into the same folder in the same second must neither write into the same
// temporary file nor replace the report this one finished: a name is claimed by creating its
// ".part" file exclusively, and a finished file takes its name only if no file holds it yet.
#include <filesystem>
#include <string>
#include <vector>

class CPendingFiles
{
public:
	CPendingFiles() = default;
	CPendingFiles(const CPendingFiles&) = delete;
	CPendingFiles& operator=(const CPendingFiles&) = delete;
	// Removes the temporary files of a report not committed.
	~CPendingFiles();

	// Claims folder/stem.ext, else stem-2.ext, stem-3.ext ... (the first neither written nor being
	// written) and gives the temporary file to write it to. Throws std::runtime_error naming the
	// file when the folder takes no file.
	std::filesystem::path Add(const std::filesystem::path& folder, const std::string& stem, const std::string& ext);
	// Gives each file its name, the next free one of its stem when another program took it
	// meanwhile; the names given, in the order added.
	std::vector<std::filesystem::path> Commit();

private:
	struct File
	{
		std::filesystem::path folder;
		std::string stem, ext;
		std::filesystem::path tmp, final;
	};
	std::vector<File> m_Files;
};
