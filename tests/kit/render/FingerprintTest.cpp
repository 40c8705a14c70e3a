// SPDX-License-Identifier: MIT
// Fingerprints of drawing: equal sequences give equal values; a change of any
// bit of any value, of the order, or of where bytes are cut gives another.
#include "render/Fingerprint.h"

#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <vector>

using qb::render::Fingerprint;

namespace {

uint64 Of(const std::vector<uint64>& values, uint64 seed = 0)
{
	Fingerprint print(seed);
	for (uint64 value : values)
		print.Add(value);
	return print.Value();
}

}  // namespace

TEST(FingerprintTest, EqualSequencesGiveEqualValues)
{
	EXPECT_EQ(Of({1, 2, 3}), Of({1, 2, 3}));
	EXPECT_EQ(Of({}, 7), Of({}, 7));
}

TEST(FingerprintTest, EveryBitOfEveryValueTheOrderAndTheSeedCount)
{
	const std::vector<uint64> base = {0, 0xffffffffffffffffULL, 0x0000000100000002ULL, 42};
	std::set<uint64> seen = {Of(base)};
	for (size_t i = 0; i < base.size(); i++) {
		for (int bit = 0; bit < 64; bit++) {
			std::vector<uint64> changed = base;
			changed[i] ^= 1ULL << bit;
			EXPECT_TRUE(seen.insert(Of(changed)).second) << "value " << i << ", bit " << bit;
		}
	}
	EXPECT_TRUE(seen.insert(Of({42, 0x0000000100000002ULL, 0xffffffffffffffffULL, 0})).second);
	EXPECT_TRUE(seen.insert(Of(base, 1)).second);
	EXPECT_TRUE(seen.insert(Of({0, 0xffffffffffffffffULL, 0x0000000100000002ULL})).second);
	// A value added twice does not cancel out.
	EXPECT_NE(Of({5, 5}), Of({}));
}

TEST(FingerprintTest, BytesCountWhereTheyAreCut)
{
	auto bytes = [](std::vector<const char*> pieces) {
		Fingerprint print;
		for (const char* piece : pieces)
			print.AddBytes(piece, strlen(piece));
		return print.Value();
	};
	EXPECT_EQ(bytes({"Method"}), bytes({"Method"}));
	EXPECT_NE(bytes({"ab", "c"}), bytes({"a", "bc"}));
	EXPECT_NE(bytes({"abc"}), bytes({"abc", ""}));
	EXPECT_NE(bytes({"draw - 1234567"}), bytes({"draw - 1234568"}));
}
