/*
 * Pins down the arithmetic of normal vectors to the last bit, then the clustering of nearly
 * parallel normals. Values are compared with exact equality, so regrouping a sum or moving a
 * division can fail a test. average_near_normals takes a list of record indices, the records and a
 * limit in radians; it returns a map keyed by normal value and also edits the list it was given,
 * so the clustering tests look at both.
 */
#include "geometry/geoutil_normals.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/errors.hpp"

namespace quarvel {
namespace {

TEST(NormalMath, RightAndStraightAnglesAreExactInDegrees) {
  EXPECT_EQ(DEG2RAD, 0.017453292519943295);
  EXPECT_EQ(deg2rad(90.0), std::acos(0.0));
  EXPECT_EQ(deg2rad(180.0), std::acos(-1.0));
  EXPECT_EQ(vectors_angle(Vector3D(1, 0, 0), Vector3D(0, 1, 0)), deg2rad(90.0));
  // The inputs need not have length 1: the dot product is -6 and the lengths multiply to 6, which
  // gives a cosine of -1.
  EXPECT_EQ(vectors_angle(Vector3D(0, 0, 2), Vector3D(0, 0, -3)), deg2rad(180.0));
}

TEST(NormalMath, AngleOfParallelVectorsIsClippedToZero) {
  // Its cosine comes out as 1.0000000000000002 before clipping.
  const Vector3D a(0.02834747652200631, 0.8357651039198697, 0.43276706790505337);
  // Without the clip, acos would get an argument above 1 and return NaN, which does not compare
  // equal to 0.
  EXPECT_EQ(vectors_angle(a, a), 0.0);
  EXPECT_EQ(clip(1.5, -1.0, 1.0), 1.0);
  EXPECT_EQ(clip(-1.5, -1.0, 1.0), -1.0);
  EXPECT_EQ(clip(0.25, -1.0, 1.0), 0.25);
}

TEST(NormalMath, ZeroLengthNormalsFailWithText) {
  try {
    vectors_angle(Vector3D(0, 0, 0), Vector3D(1, 0, 0));
    // Reached only when the call above returns normally; an exception of another type passes the
    // catch and fails the test as well.
    FAIL() << "no failure";
  } catch (const ZeroDivisionError& e) {
    EXPECT_STREQ(e.what(), "Cannot measure the angle between normals when one has length 0");
  }
  try {
    average_normals(std::vector<Vector3D>{Vector3D(1, 0, 0), Vector3D(-1, 0, 0)});
    FAIL() << "no failure";
  } catch (const ZeroDivisionError& e) {
    EXPECT_STREQ(e.what(), "Cannot smooth normals whose average has length 0 (the normals cancel out)");
  }
}

// Floating-point addition is not associative: adding 1e16 and -1e16 first would leave x at 1.
TEST(NormalMath, SumAndAverageKeepTheirOrderOfOperations) {
  // Left to right from 0: 1e16 + 1 rounds back to 1e16, so the x sum is 0.
  EXPECT_EQ(sum_vectors({Vector3D(1e16, 0, 1), Vector3D(1, 0, 0), Vector3D(-1e16, 0, 0)}),
            Vector3D(0, 0, 1));
  // Dividing by the count before normalising changes the last bits here.
  const double third = 1.0 / 3.0, two_thirds = 2.0 / 3.0;
  const std::vector<Vector3D> normals{Vector3D(two_thirds, two_thirds, 0.6),
                                      Vector3D(0.6, 0.6, 0.0), Vector3D(two_thirds, 0.8, third)};
  const Vector3D avg = average_normals(normals);
  // To match bit for bit, the index overload has to add the same vectors in the same order.
  EXPECT_EQ(average_normals(std::vector<MeshIndex>{0, 1, 2}, normals), avg);
  EXPECT_EQ(avg, Vector3D(0.6487841867068901, 0.6935279237211583, 0.31320615909987803));
}

// Normal records: 0, 40 and 80 degrees in the xy plane, then a record equal
// to the first.
const std::vector<Vector3D> kRecords{Vector3D(1, 0, 0),
                                     Vector3D(std::cos(deg2rad(40)), std::sin(deg2rad(40)), 0),
                                     Vector3D(std::cos(deg2rad(80)), std::sin(deg2rad(80)), 0),
                                     Vector3D(1, 0, 0)};

TEST(AverageNearNormals, ChainJoinsFirstPairAndLeavesTheFarEndAlone) {
  std::vector<MeshIndex> list{0, 1, 2};
  // Record 1 is 40 degrees from record 0 and joins it; record 2 is 80 degrees from record 0 and
  // stays out, although it is only 40 from record 1. The mean points at 20 degrees.
  const NormalClusters result = average_near_normals(list, kRecords, deg2rad(45));
  const Vector3D mean = average_normals({kRecords[0], kRecords[1]});
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result.at(kRecords[0]), mean);
  EXPECT_EQ(result.at(kRecords[1]), mean);
  EXPECT_EQ(result.at(kRecords[2]), kRecords[2]);
  // Clustered entries are consumed; the lone one stays.
  EXPECT_EQ(list, std::vector<MeshIndex>{2});
}

TEST(AverageNearNormals, SameRecordTwiceEndsMappedToItself) {
  const std::vector<Vector3D> records{Vector3D(1, 0, 0),
                                      Vector3D(std::cos(deg2rad(30)), std::sin(deg2rad(30)), 0)};
  std::vector<MeshIndex> list{0, 0, 1};
  // The two 0 entries name one record and do not pair with each other, so the first joins 1. The
  // leftover 0 finds no partner, and its own value replaces the mean under the same key. Had the
  // duplicate counted, the mean would lie near 10 degrees instead of 15.
  const NormalClusters result = average_near_normals(list, records, deg2rad(45));
  EXPECT_EQ(result.at(records[0]), records[0]);
  EXPECT_EQ(result.at(records[1]), average_normals(records));
  EXPECT_EQ(list, std::vector<MeshIndex>{0});
}

TEST(AverageNearNormals, EqualButSeparateRecordsAreCompared) {
  // A merely equal record is not passed over: it joins at angle 0.
  std::vector<MeshIndex> list{0, 3};
  const NormalClusters result = average_near_normals(list, kRecords, 1e-12);
  EXPECT_EQ(result.at(kRecords[0]), Vector3D(1, 0, 0));
  // The empty list is what shows the join: two equal normals average to the same vector, so the
  // map would look alike for two lone entries.
  EXPECT_TRUE(list.empty());
}

TEST(AverageNearNormals, GivesUpAfterAThousandPasses) {
  std::vector<Vector3D> records;
  // Neighbours are 0.001 radians apart, far above the 1e-9 limit used below, and the fan spans 1
  // radian, so no two records coincide or cluster.
  for (int i = 0; i < 1001; ++i)
    records.push_back(Vector3D(std::cos(i * 0.001), std::sin(i * 0.001), 0));
  auto fan = [](MeshIndex count) {
    std::vector<MeshIndex> list;
    for (MeshIndex i = 0; i < count; ++i) list.push_back(i);
    return list;
  };
  // Nothing pairs up, so a pass settles a single entry: 1000 entries just fit, and one more hits
  // the limit.
  std::vector<MeshIndex> ok = fan(1000);
  EXPECT_EQ(average_near_normals(ok, records, 1e-9).size(), 1000u);
  std::vector<MeshIndex> too_many = fan(1001);
  try {
    average_near_normals(too_many, records, 1e-9);
    FAIL() << "no failure";
  } catch (const QuarvelError& e) {
    EXPECT_STREQ(e.what(), "Possible infinite loop encountered");
  }
}

}  // namespace
}  // namespace quarvel
