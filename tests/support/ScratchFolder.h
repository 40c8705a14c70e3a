// SPDX-License-Identifier: MIT
// A folder of a test's own under the test's temporary directory, for the
// files it and the programs it runs read and write: removed, with whatever
// was made in it, when the test ends.
#ifndef QB_TESTS_SCRATCH_FOLDER_H
#define QB_TESTS_SCRATCH_FOLDER_H

#include <gtest/gtest.h>

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace qbtest {

class ScratchFolder {
public:
	// Makes the folder, its name starting with prefix; Made() says whether it
	// could.
	explicit ScratchFolder(const std::string& prefix)
	{
		std::string pattern = ::testing::TempDir() + prefix + "-XXXXXX";
		if (mkdtemp(&pattern[0]) != nullptr)
			fDirectory = pattern;
	}

	~ScratchFolder()
	{
		if (fDirectory.empty())
			return;
		const auto removeOne = [](const char* path, const struct stat*, int, FTW*) {
			return remove(path);
		};
		EXPECT_EQ(nftw(fDirectory.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS), 0)
			<< "cannot remove " << fDirectory;
	}

	bool Made() const { return !fDirectory.empty(); }

	// A path in the folder.
	std::string Path(const std::string& name) const { return fDirectory + "/" + name; }

	// A path in the folder no earlier call gave: stem, then a count.
	std::string NextPath(const std::string& stem)
	{
		return Path(stem + "-" + std::to_string(fNext++));
	}

private:
	ScratchFolder(const ScratchFolder&) = delete;
	ScratchFolder& operator=(const ScratchFolder&) = delete;

	std::string fDirectory;
	int fNext = 0;
};

// Writes text to a file opened with mode ("a" appends, "w" starts it anew).
inline void WriteFile(const std::string& path, const std::string& text, const char* mode = "w")
{
	FILE* file = fopen(path.c_str(), mode);
	ASSERT_NE(file, nullptr) << path;
	ASSERT_EQ(fwrite(text.data(), 1, text.size(), file), text.size()) << path;
	fclose(file);
}

}  // namespace qbtest

#endif
