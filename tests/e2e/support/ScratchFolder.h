// SPDX-License-Identifier: MIT
// A folder of a test's own under the test's temporary directory, for the
// files the programs it runs read: removed with what was made in it when the
// test ends.
#ifndef QB_E2E_SCRATCH_FOLDER_H
#define QB_E2E_SCRATCH_FOLDER_H

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace qb {
namespace e2e {

class ScratchFolder {
public:
	ScratchFolder() {}
	~ScratchFolder()
	{
		if (fDirectory.empty())
			return;
		for (const std::string& path : fPaths)
			unlink(path.c_str());
		rmdir(fDirectory.c_str());
	}

	// Makes the folder, its name starting with prefix; false when it cannot.
	bool Create(const std::string& prefix)
	{
		std::string pattern = ::testing::TempDir() + prefix + "-XXXXXX";
		if (mkdtemp(&pattern[0]) == nullptr)
			return false;
		fDirectory = pattern;
		return true;
	}

	// A path in the folder, its file removed with the folder.
	std::string Path(const std::string& name)
	{
		const std::string path = fDirectory + "/" + name;
		fPaths.push_back(path);
		return path;
	}

	// A path in the folder for one more file, named after how many came
	// before it.
	std::string NextPath(const std::string& stem)
	{
		return Path(stem + "-" + std::to_string(fPaths.size()));
	}

private:
	ScratchFolder(const ScratchFolder&) = delete;
	ScratchFolder& operator=(const ScratchFolder&) = delete;

	std::string fDirectory;
	std::vector<std::string> fPaths;
};

// Writes text to a file opened with mode ("a" appends, "w" starts it anew).
inline void WriteFile(const std::string& path, const std::string& text, const char* mode = "w")
{
	FILE* file = fopen(path.c_str(), mode);
	ASSERT_NE(file, nullptr) << path;
	ASSERT_EQ(fwrite(text.data(), 1, text.size(), file), text.size()) << path;
	fclose(file);
}

}  // namespace e2e
}  // namespace qb

#endif
