#include "geometry/geoutil_normals.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/errors.hpp"

namespace quarvel {
namespace {

std::vector<NormalRef> refs(const std::vector<Vector3D>& values) {
  std::vector<NormalRef> out;
  for (const Vector3D& v : values) out.push_back(make_normal(v));
  return out;
}

TEST(NormalMath, RightAndStraightAnglesAreExactInDegrees) {
  EXPECT_EQ(DEG2RAD, 0.017453292519943295);
  EXPECT_EQ(deg2rad(90.0), std::acos(0.0));
  EXPECT_EQ(deg2rad(180.0), std::acos(-1.0));
  EXPECT_EQ(vectors_angle(Vector3D(1, 0, 0), Vector3D(0, 1, 0)), deg2rad(90.0));
  EXPECT_EQ(vectors_angle(Vector3D(0, 0, 2), Vector3D(0, 0, -3)), deg2rad(180.0));
}

TEST(NormalMath, AngleOfParallelVectorsIsClippedToZero) {
  // Its cosine comes out as 1.0000000000000002 before clipping.
  const Vector3D a(0.02834747652200631, 0.8357651039198697, 0.43276706790505337);
  EXPECT_EQ(vectors_angle(a, a), 0.0);
  EXPECT_EQ(clip(1.5, -1.0, 1.0), 1.0);
  EXPECT_EQ(clip(-1.5, -1.0, 1.0), -1.0);
  EXPECT_EQ(clip(0.25, -1.0, 1.0), 0.25);
}

TEST(NormalMath, ZeroLengthNormalsFailWithText) {
  try {
    vectors_angle(Vector3D(0, 0, 0), Vector3D(1, 0, 0));
    FAIL() << "no failure";
  } catch (const ZeroDivisionError& e) {
    EXPECT_STREQ(e.what(), "Cannot measure the angle between normals when one has length 0");
  }
  try {
    average_normals(refs({Vector3D(1, 0, 0), Vector3D(-1, 0, 0)}));
    FAIL() << "no failure";
  } catch (const ZeroDivisionError& e) {
    EXPECT_STREQ(e.what(), "Cannot smooth normals whose average has length 0 (the normals cancel out)");
  }
}

TEST(NormalMath, SumAndAverageKeepTheirOrderOfOperations) {
  // Left to right from 0: 1e16 + 1 rounds back to 1e16, so the x sum is 0.
  EXPECT_EQ(sum_vectors(refs({Vector3D(1e16, 0, 1), Vector3D(1, 0, 0), Vector3D(-1e16, 0, 0)})),
            Vector3D(0, 0, 1));
  // Dividing by the count before normalising changes the last bits here.
  const double third = 1.0 / 3.0, two_thirds = 2.0 / 3.0;
  const Vector3D avg = average_normals(refs({Vector3D(two_thirds, two_thirds, 0.6),
                                             Vector3D(0.6, 0.6, 0.0),
                                             Vector3D(two_thirds, 0.8, third)}));
  EXPECT_EQ(avg, Vector3D(0.6487841867068901, 0.6935279237211583, 0.31320615909987803));
}

// Three normals at 0, 40 and 80 degrees in the xy plane.
struct Chain {
  NormalRef a = make_normal(Vector3D(1, 0, 0));
  NormalRef b = make_normal(Vector3D(std::cos(deg2rad(40)), std::sin(deg2rad(40)), 0));
  NormalRef c = make_normal(Vector3D(std::cos(deg2rad(80)), std::sin(deg2rad(80)), 0));
};

TEST(AverageNearNormals, ChainJoinsFirstPairAndLeavesTheFarEndAlone) {
  Chain n;
  std::vector<NormalRef> list{n.a, n.b, n.c};
  const NormalClusters result = average_near_normals(list, deg2rad(45));
  const Vector3D mean = average_normals({n.a, n.b});
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result.at(*n.a), mean);
  EXPECT_EQ(result.at(*n.b), mean);
  EXPECT_EQ(result.at(*n.c), *n.c);
  // Clustered entries are consumed; the lone one stays.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], n.c);
}

TEST(AverageNearNormals, SameRecordTwiceEndsMappedToItself) {
  const NormalRef a = make_normal(Vector3D(1, 0, 0));
  const NormalRef b = make_normal(Vector3D(std::cos(deg2rad(30)), std::sin(deg2rad(30)), 0));
  std::vector<NormalRef> list{a, a, b};
  const NormalClusters result = average_near_normals(list, deg2rad(45));
  EXPECT_EQ(result.at(*a), *a);
  EXPECT_EQ(result.at(*b), average_normals({a, b}));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], a);
}

TEST(AverageNearNormals, EqualButSeparateRecordsAreCompared) {
  // A merely equal record is not passed over: it joins at angle 0.
  const NormalRef a = make_normal(Vector3D(0, 0, 1));
  const NormalRef a2 = make_normal(Vector3D(0, 0, 1));
  std::vector<NormalRef> list{a, a2};
  const NormalClusters result = average_near_normals(list, 1e-12);
  EXPECT_EQ(result.at(*a), Vector3D(0, 0, 1));
  EXPECT_TRUE(list.empty());
}

TEST(AverageNearNormals, GivesUpAfterAThousandPasses) {
  auto fan = [](int count) {
    std::vector<NormalRef> list;
    for (int i = 0; i < count; ++i)
      list.push_back(make_normal(Vector3D(std::cos(i * 0.001), std::sin(i * 0.001), 0)));
    return list;
  };
  std::vector<NormalRef> ok = fan(1000);
  EXPECT_EQ(average_near_normals(ok, 1e-9).size(), 1000u);
  std::vector<NormalRef> too_many = fan(1001);
  try {
    average_near_normals(too_many, 1e-9);
    FAIL() << "no failure";
  } catch (const QuarvelError& e) {
    EXPECT_STREQ(e.what(), "Possible infinite loop encountered");
  }
}

}  // namespace
}  // namespace quarvel
