/*
 * Checks which smoothing threshold a model gets from its name and the settings, and which normals
 * the corners of a mesh end with. Mesh builds a store corner by corner, BoxCorner fills one with
 * three faces meeting at right angles, and apply_smoothing changes that store in place, so each
 * case builds a new one. The last tests go through smooth_normals with an ini file on disk and a
 * command line, which is parsed before the call. Means are compared exactly, against
 * average_normals of the normals expected to join.
 */
#include "app/smoothing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/configutil.hpp"
#include "platform/errors.hpp"
#include "geometry/geoutil_normals.hpp"
#include "app/stages.hpp"
#include "support/scratch_dir.hpp"

namespace quarvel {
namespace {

struct DecisionCase {
  std::string base_name;
  bool settings_smoothing;
  double settings_threshold;
  // No value means no smoothing at all, which differs from 0.0, a threshold that joins at every
  // angle.
  std::optional<double> expected;
};

TEST(SmoothingDecision, SettingsAndNameSuffix) {
  // A suffix of "_smooth" with up to three digits, in upper or lower case, wins over the settings:
  // "crate_sMooth45" gives 45 with smoothing off, and no digits give 0. It must end the name, so
  // "crate_smooth45x" falls back to the settings. So do four digits: "crate_smooth1234" gives 30
  // with smoothing on at 30 and no value with it off.
  const std::vector<DecisionCase> cases = {
      {"crate", false, 60.0, std::nullopt},
      {"crate", true, 60.0, 60.0},
      {"crate", true, -5.0, -5.0},
      {"crate_smooth", false, 60.0, 0.0},
      {"crate_SMOOTH45", true, 60.0, 45.0},
      {"crate_sMooth45", false, 60.0, 45.0},
      {"crate_smooth045", false, 60.0, 45.0},
      {"crate_smooth0", true, 60.0, 0.0},
      {"crate_smooth1234", false, 60.0, std::nullopt},
      {"crate_smooth1234", true, 30.0, 30.0},
      {"crate_smooth45x", false, 60.0, std::nullopt},
      {"crate_smooth12\n", false, 60.0, std::nullopt},
      {"cratesmooth45", false, 60.0, std::nullopt},
      {"_smooth999", false, 60.0, 999.0},
      {"_smooth", false, 60.0, 0.0},
      {"smooth45", false, 60.0, std::nullopt},
      {"a_smooth_smooth12", false, 60.0, 12.0},
      {"a_smooth12_smooth", false, 60.0, 0.0},
      {"crate_smoo th45", false, 60.0, std::nullopt},
  };
  for (const DecisionCase& c : cases)
    EXPECT_EQ(smoothing_threshold(c.base_name, c.settings_smoothing, c.settings_threshold),
              c.expected)
        << c.base_name;
}

// A reader result built corner by corner; a normal record may be held by
// several corners.
struct Mesh {
  MeshStore r;
  MeshIndex normal(const Vector3D& value) { return r.add_normal(value); }
  MeshIndex add(const Vector3D& position, MeshIndex normal) {
    return r.add_corner(position, Vector3D(0, 0, 0), normal);
  }
  // Calls add_normal for this corner alone, where the overload above can give several corners one
  // record.
  MeshIndex add(const Vector3D& position, const Vector3D& normal_value) {
    return add(position, normal(normal_value));
  }
  // Goes through the corner's current record index, so after apply_smoothing it gives the smoothed
  // value for an index that add returned earlier.
  const Vector3D& n(MeshIndex corner) const { return r.normal_of(r.allpolypoints[corner]); }
};

const Vector3D kOrigin(0, 0, 0);

// The corner of a box: three faces meeting at right angles.
struct BoxCorner : Mesh {
  std::vector<Vector3D> faces{Vector3D(-1, 0, 0), Vector3D(0, -1, 0), Vector3D(0, 0, -1)};
  // corners[i] carries faces[i] for i from 0 to 2; corners[3] shares the record of corners[0] but
  // lies 64 units away.
  std::vector<MeshIndex> corners;
  BoxCorner() {
    std::vector<MeshIndex> records;
    for (const Vector3D& n : faces) records.push_back(normal(n));
    for (const MeshIndex n : records) corners.push_back(add(kOrigin, n));
    // A second corner of the first face, elsewhere.
    corners.push_back(add(Vector3D(0, 0, 64), records[0]));
  }
};

TEST(Smoothing, BoxCornerJoinsOnlyFromNinetyDegreesOrForAllEdges) {
  struct Case {
    double threshold;
    bool joined;
  };
  // The faces are 90 degrees apart and the threshold itself counts as within: 89 leaves them
  // apart, 90 joins them. Zero and the negative value join them whatever the angle.
  for (const Case c : {Case{60, false}, Case{89, false}, Case{90, true}, Case{0, true},
                       Case{-5, true}}) {
    BoxCorner box;
    apply_smoothing(box.r, c.threshold);
    const Vector3D mean = average_normals(box.faces);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(box.n(box.corners[i]), c.joined ? mean : box.faces[i]) << c.threshold;
    // The lone corner elsewhere keeps its face normal in every case.
    EXPECT_EQ(box.n(box.corners[3]), box.faces[0]) << c.threshold;
    // Each corner gets a record of its own.
    ASSERT_EQ(box.r.normals.size(), 4u);
    // Corners 0 and 3 began on one record, so three records become four, numbered like the
    // corners.
    for (MeshIndex i = 0; i < 4; ++i) EXPECT_EQ(box.r.allpolypoints[i].n, i);
  }
}

TEST(Smoothing, OppositeNormalsJoinAtOneEightyDegrees) {
  {
    Mesh m;
    const auto up = m.add(kOrigin, Vector3D(1, 0, 0));
    const auto down = m.add(kOrigin, Vector3D(-1, 0, 0));
    const auto side = m.add(kOrigin, Vector3D(0, 1, 0));
    apply_smoothing(m.r, 180);
    // All three lie within 180 degrees of each other, and the opposite pair cancels in the sum,
    // which leaves (0, 1, 0) for each corner.
    for (const auto c : {up, down, side}) EXPECT_EQ(m.n(c), Vector3D(0, 1, 0));
  }
  {
    Mesh m;
    const auto up = m.add(kOrigin, Vector3D(1, 0, 0));
    const auto down = m.add(kOrigin, Vector3D(-1, 0, 0));
    // Just under 180 the pair stays apart, so both keep their values and no zero sum arises.
    apply_smoothing(m.r, 179.9);
    EXPECT_EQ(m.n(up), Vector3D(1, 0, 0));
    EXPECT_EQ(m.n(down), Vector3D(-1, 0, 0));
  }
}

TEST(Smoothing, OppositeNormalsCannotBeAveraged) {
  // Both thresholds join the pair, 0 at any angle and 180 by being reached exactly; the two
  // normals then add up to the zero vector.
  for (double threshold : {0.0, 180.0}) {
    Mesh m;
    m.add(kOrigin, Vector3D(0, 0, 1));
    m.add(kOrigin, Vector3D(0, 0, -1));
    EXPECT_THROW(apply_smoothing(m.r, threshold), ZeroDivisionError) << threshold;
  }
}

// No input reaches this state (the readers refuse non-finite normals, and the
// position index is built from the corners themselves): a normal that equals
// nothing, not even itself, is a programming error, not bad input.
TEST(Smoothing, NormalThatIsNoNumberIsAProgrammingError) {
  Mesh m;
  m.add(kOrigin, Vector3D(std::nan(""), 0, 1));
  EXPECT_THROW(apply_smoothing(m.r, 45.0), std::logic_error);
}

// The normals stand at 0, 40 and 80 degrees. Joining does not pass along the chain: a and b share
// a mean, while c keeps its value although b is only 40 degrees away, within the 45 allowed.
TEST(Smoothing, ChainOfNearNormalsAtOnePosition) {
  Mesh m;
  const Vector3D a(1, 0, 0);
  const Vector3D b(std::cos(deg2rad(40)), std::sin(deg2rad(40)), 0);
  const Vector3D c(std::cos(deg2rad(80)), std::sin(deg2rad(80)), 0);
  const auto ca = m.add(kOrigin, a), cb = m.add(kOrigin, b), cc = m.add(kOrigin, c);
  apply_smoothing(m.r, 45);
  EXPECT_EQ(m.n(ca), average_normals({a, b}));
  EXPECT_EQ(m.n(cb), average_normals({a, b}));
  EXPECT_EQ(m.n(cc), c);
}

// A record held by two corners is passed over when compared with itself; an
// equal record of its own would join.
TEST(Smoothing, SharedRecordTwiceKeepsItsValueWhileTheOtherGetsTheMean) {
  const Vector3D a(1, 0, 0);
  const Vector3D b(std::cos(deg2rad(30)), std::sin(deg2rad(30)), 0);
  Mesh m;
  const MeshIndex shared = m.normal(a);
  const auto c1 = m.add(kOrigin, shared), c2 = m.add(kOrigin, shared), c3 = m.add(kOrigin, b);
  apply_smoothing(m.r, 45);
  EXPECT_EQ(m.n(c1), a);
  EXPECT_EQ(m.n(c2), a);
  EXPECT_EQ(m.n(c3), average_normals({a, b}));

  // With a record for each corner the mean counts a twice, so it leans further towards a than the
  // mean of a and b that c3 gets above.
  Mesh own;
  const auto d1 = own.add(kOrigin, a), d2 = own.add(kOrigin, a), d3 = own.add(kOrigin, b);
  apply_smoothing(own.r, 45);
  EXPECT_EQ(own.n(d1), average_normals({a, a, b}));
  EXPECT_EQ(own.n(d2), average_normals({a, a, b}));
  EXPECT_EQ(own.n(d3), average_normals({a, a, b}));
}

TEST(SmoothingStage, SettingsAndBaseNameChooseTheSmoothing) {
  struct Case {
    std::string ini_lines;
    std::vector<const char*> options;
    std::string base_name;
    bool joined;
  };
  // The name beats the ini file: 45 from the suffix leaves the right-angled faces apart although
  // the ini says 90. The option beats it too, as "--smoothing 0" joins them under "smoothing =
  // no".
  const std::vector<Case> cases = {
      {"smoothing = no\n", {}, "crate", false},
      {"smoothing = no\n", {}, "crate_smooth", true},
      {"smoothing = yes\nsmoothing threshold = 60.0\n", {}, "crate", false},
      {"smoothing = yes\nsmoothing threshold = 90\n", {}, "crate", true},
      {"smoothing = yes\nsmoothing threshold = 90\n", {}, "crate_smooth45", false},
      {"smoothing = no\n", {"--smoothing", "0"}, "crate", true},
      // The threshold is not read while smoothing is off.
      {"smoothing = no\nsmoothing threshold = abc\n", {}, "crate", false},
      {"smoothing = no\nsmoothing threshold = abc\n", {}, "crate_smooth", true},
  };
  for (const Case& c : cases) {
    test::ScratchDir dir;
    test::write_text(dir / "config.ini", "[AppConfig]\n" + c.ini_lines);
    ConfigUtil cfg((dir / "config.ini").string());
    std::vector<const char*> argv{"quarvel", "crate.map"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    cfg.parseargs(static_cast<int>(argv.size()), argv.data());
    BoxCorner box;
    smooth_normals(box.r, c.base_name, cfg);
    // Corner 1 stands for the three that meet: it ends with their mean when joined, otherwise with
    // its own face normal.
    const Vector3D expected = c.joined ? average_normals(box.faces) : box.faces[1];
    EXPECT_EQ(box.n(box.corners[1]), expected) << c.ini_lines << c.base_name;
  }
}

// The name has no suffix here, so the threshold has to come from the ini file. The failure is
// expected from smooth_normals, after parseargs has run without one.
TEST(SmoothingStage, UnreadableThresholdFailsWhenSmoothingIsOn) {
  test::ScratchDir dir;
  test::write_text(dir / "config.ini", "[AppConfig]\nsmoothing = yes\nsmoothing threshold = abc\n");
  ConfigUtil cfg((dir / "config.ini").string());
  const char* argv[] = {"quarvel", "crate.map"};
  cfg.parseargs(2, argv);
  BoxCorner box;
  EXPECT_THROW(smooth_normals(box.r, "crate", cfg), ConversionError);
}

}  // namespace
}  // namespace quarvel
