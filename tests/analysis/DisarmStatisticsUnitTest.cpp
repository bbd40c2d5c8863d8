/*
 * Feeds small sets of made-up events to TDisarmStatistics and compares its totals, probability
 * bands, groups and linear fit with figures worked out by hand or by a second formula. FeedSamples
 * supplies the tests of totals, bands, scores and groups; the tests of group rates and of the fit
 * build their own events. Probabilities from 0 to 100 fall into bands, while 101 is a prediction
 * hit and a negative is out of range: both count as events but stay out of bands, rates, means and
 * the fit. A figure with no events behind it must have no value, rather than zero.
 */
#include "DisarmStatisticsUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// The bounds are compared to within 1e-9, so this must be the same rounded value that the tested
// code uses; a change in the last digit would already fail.
constexpr double Z = 1.959964;

// The Wilson bounds in percent, in the form (k + z²/2 ± z √(k(n−k)/n + z²/4)) / (n + z²).
std::pair<double, double> WilsonPercent(double k, double n) {
  // For 1 of 4 the root is about 2.563 and k + z²/2 about 2.921, which over 4 + z² = 7.841 gives
  // bounds of 4.6 % and 69.9 %. At k = 0 the root equals z²/2, so the lower bound is 0.
  const double root = Z * std::sqrt(k * (n - k) / n + Z * Z / 4);
  return {100 * (k + Z * Z / 2 - root) / (n + Z * Z), 100 * (k + Z * Z / 2 + root) / (n + Z * Z)};
}

// One line of test data, standing for Count events that are alike in probability, outcome and trap
// type.
struct TSample {
  int Probability;
  bool Unlocked;
  int Count;
  const char* TrapType = "Dart";
};

// Band 0-9: 1 of 4 at 5 %; 50-59: none of 5 at 50 % (outside); 80-89: 3 of 4 at 85, 85, 85
// and 87 %; 100: 2 of 2; two prediction hits, one disarmed; one negative probability.
const TSample Samples[] = {
    {5, true, 1},  {5, false, 3},          {50, false, 5, "Gas"}, {85, true, 3, "Gas"}, {87, false, 1},
    {100, true, 2}, {101, true, 1, "Gas"}, {101, false, 1},       {-1, false, 1, "Bomb"},
};

// Adds 18 events in the order of Samples, all for one opener and one chest level. Level rises
// within a sample and starts again at 10 for the next, so the opener's last level depends on which
// sample is fed last.
TDisarmStatistics FeedSamples() {
  TDisarmStatistics statistics;
  statistics.AddResultFile();
  statistics.AddResultFile();
  for (const TSample& sample : Samples)
    for (int i = 0; i < sample.Count; ++i)
      statistics.Add({.CharaName = "Alice", .ENo = 7, .Level = 10 + i, .TrapLevel = 3, .Dexterity = 20, .BoxLevel = 2,
                      .TrapType = sample.TrapType, .Probability = sample.Probability, .Unlocked = sample.Unlocked});
  return statistics;
}

void ExpectRow(const TCalibrationRow& row, int events, int disarmed, double statedMean, bool outside) {
  EXPECT_EQ(row.Events, events);
  EXPECT_EQ(row.Disarmed, disarmed);
  // Stops before the dereferences below when a figure has no value. For Outside this tests that
  // the flag is there, not that it is true.
  ASSERT_TRUE(row.StatedMean && row.Observed && row.WilsonLow && row.WilsonHigh && row.Outside);
  EXPECT_NEAR(*row.StatedMean, statedMean, 1e-9);
  EXPECT_NEAR(*row.Observed, 100.0 * disarmed / events, 1e-9);
  const auto [low, high] = WilsonPercent(disarmed, events);
  EXPECT_NEAR(*row.WilsonLow, low, 1e-9);
  EXPECT_NEAR(*row.WilsonHigh, high, 1e-9);
  EXPECT_EQ(*row.Outside, outside);
}

// Totals take in hits and the negative too: the 7 disarmed are 1 + 3 + 2 in the bands and one hit,
// and with the 11 failures they make up the 18 events.
TEST(DisarmStatistics, TotalsCountEveryEvent) {
  const TDisarmStatistics statistics = FeedSamples();
  EXPECT_EQ(statistics.ResultFileCount(), 2);
  EXPECT_EQ(statistics.EventCount(), 18);
  EXPECT_EQ(statistics.EventsWithStatus(), 18);
  EXPECT_EQ(statistics.PredictionHits(), 2);
  EXPECT_EQ(statistics.PredictionHitsDisarmed(), 1);
  EXPECT_EQ(statistics.DisarmedCount(), 7);
  EXPECT_EQ(statistics.FailedCount(), 11);
  // Only the negative probability is out of range; the two events at 101 are counted as prediction
  // hits instead.
  EXPECT_EQ(statistics.OutOfRange(), 1);
}

TEST(DisarmStatistics, BandsHoldTheirEventsWithWilsonIntervals) {
  const TDisarmStatistics statistics = FeedSamples();
  struct Case {
    int band, events, disarmed;
    double mean;
    bool outside;
  };
  // The band number is the probability's tens digit, with 100 alone in band 10. Outside compares
  // the stated mean with the Wilson interval: none of 5 reaches up to 43.4 %, so a stated 50 lies
  // outside, while 3 of 4 spans 30.1 % to 95.4 % and holds 85.5.
  const Case cases[] = {{0, 4, 1, 5, false}, {5, 5, 0, 50, true}, {8, 4, 3, 85.5, false}, {10, 2, 2, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.band);
    ExpectRow(statistics.Band(c.band), c.events, c.disarmed, c.mean, c.outside);
  }
  for (int band : {1, 2, 3, 4, 6, 7, 9}) {
    SCOPED_TRACE(band);
    const TCalibrationRow row = statistics.Band(band);
    EXPECT_EQ(row.Events, 0);
    // The optionals are tested for presence, so a single figure given for an empty band fails
    // this, even an Outside that holds false.
    EXPECT_FALSE(row.StatedMean || row.Observed || row.WilsonLow || row.WilsonHigh || row.Outside);
  }
  // 15 events are left once the two hits and the negative are taken from 18. Their stated mean of
  // 54.1 lies within the interval for 6 of 15, about 19.8 % to 64.3 %.
  ExpectRow(statistics.AllBands(), 15, 6, (4 * 5 + 5 * 50 + 3 * 85 + 87 + 2 * 100) / 15.0, false);
}

TEST(DisarmStatistics, ExpectedDisarmsAndBrierScoreTakeTheBandsOnly) {
  const TDisarmStatistics statistics = FeedSamples();
  // Each event adds its probability as a fraction: 0.2 + 2.5 + 2.55 + 0.87 + 2 = 8.12 expected
  // disarms, against 6 that happened.
  EXPECT_NEAR(statistics.ExpectedDisarms(), 4 * 0.05 + 5 * 0.5 + 3 * 0.85 + 0.87 + 2 * 1.0, 1e-9);
  double squares = 0;
  int events = 0;
  for (const TSample& s : Samples)
    if (s.Probability >= 0 && s.Probability <= 100) {
      // The squared distance between the stated chance and the outcome as 1 or 0. A disarm at 5 %
      // costs 0.95² = 0.9025, a failure there only 0.0025; the sum of 2.9844 over 15 events gives
      // about 0.199.
      squares += s.Count * std::pow(s.Probability / 100.0 - (s.Unlocked ? 1 : 0), 2);
      events += s.Count;
    }
  ASSERT_TRUE(statistics.BrierScore());
  EXPECT_NEAR(*statistics.BrierScore(), squares / events, 1e-12);
}

TEST(DisarmStatistics, WilsonBoundsStayWithinZeroAndOne) {
  for (int n : {1, 2, 10, 1000}) {
    SCOPED_TRACE(n);
    // Compared exactly, not with a tolerance: rounding must not push a bound slightly below 0 or
    // leave it just short of 1.
    EXPECT_EQ(WilsonInterval(0, n).first, 0.0);
    EXPECT_EQ(WilsonInterval(n, n).second, 1.0);
    // WilsonInterval gives fractions and WilsonPercent percentages, hence the division.
    EXPECT_NEAR(WilsonInterval(n, n).first, WilsonPercent(n, n).first / 100, 1e-12);
  }
}

TEST(DisarmStatistics, GroupsByTrapTypeChestLevelAndOpener) {
  TDisarmStatistics statistics = FeedSamples();
  // An event with ENo 0 still has to appear under its trap type, chest level and opener. It also
  // gives Bomb a stated probability beside its negative one.
  statistics.Add({.CharaName = "Bob", .ENo = 0, .Level = 4, .TrapLevel = 1, .Dexterity = 9, .BoxLevel = 1,
                  .TrapType = "Bomb", .Probability = 30, .Unlocked = true});

  const std::vector<TTrapTypeRow> types = statistics.ByTrapType();
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0].TrapType, "Gas"); // 9 events
  EXPECT_EQ(types[0].Events, 9);
  EXPECT_EQ(types[0].StatedEvents, 8); // the hit left out
  EXPECT_EQ(types[0].Failed, 5);
  // 5 failures of the 8 stated events; dividing by all 9 would give 55.6.
  EXPECT_EQ(types[0].FailureRate, 62.5);
  EXPECT_NEAR(*types[0].StatedMean, (5 * 50 + 3 * 85) / 8.0, 1e-9);
  EXPECT_EQ(types[1].TrapType, "Dart");
  EXPECT_EQ(types[1].Events, 8);
  // Dart's eighth event is a failed prediction hit, so the mean is 307 / 7, about 43.9.
  EXPECT_NEAR(*types[1].StatedMean, (4 * 5 + 87 + 2 * 100) / 7.0, 1e-9);
  EXPECT_EQ(types[2].TrapType, "Bomb");
  EXPECT_NEAR(*types[2].StatedMean, 30, 1e-9); // the negative left out

  const std::vector<TChestLevelRow> levels = statistics.ByChestLevel();
  ASSERT_EQ(levels.size(), 2u);
  // Chest levels come in ascending order, not by size: level 1 with its single event stands before
  // level 2 with 18.
  EXPECT_EQ(levels[0].BoxLevel, 1);
  EXPECT_EQ(levels[0].Events, 1);
  EXPECT_EQ(levels[0].Observed, 100);
  EXPECT_EQ(levels[1].BoxLevel, 2);
  EXPECT_EQ(levels[1].Events, 18);
  EXPECT_EQ(levels[1].StatedEvents, 15);
  EXPECT_EQ(levels[1].Observed, 40); // 6 of the 15 stated

  const std::vector<TOpenerRow> openers = statistics.ByOpener();
  ASSERT_EQ(openers.size(), 2u);
  EXPECT_EQ(openers[0].Name, "Alice");
  EXPECT_EQ(openers[0].ENo, 7);
  EXPECT_EQ(openers[0].Events, 18);
  EXPECT_EQ(openers[0].StatedEvents, 15);
  // One less than the total of 7 disarmed, because the disarmed prediction hit is left out here.
  EXPECT_EQ(openers[0].Disarmed, 6);
  EXPECT_EQ(openers[0].LastLevel, 10); // the last sample is fed once
  EXPECT_EQ(openers[1].Name, "Bob");
  EXPECT_EQ(openers[1].LastDexterity, 9);
}

// Prediction hits and negative probabilities count as events of their group, but its rates and
// stated mean are taken over the events with a stated probability only, so that they compare.
TEST(DisarmStatistics, GroupRatesAndMeansTakeTheSameEvents) {
  TDisarmStatistics statistics;
  // Adds count equal events. Level, trap level and dexterity are fixed, as the groups compared
  // here do not depend on them.
  auto add = [&](const char* name, int eNo, int boxLevel, const char* trap, int probability, bool unlocked, int count) {
    for (int i = 0; i < count; ++i)
      statistics.Add({.CharaName = name, .ENo = eNo, .Level = 10, .TrapLevel = 3, .Dexterity = 20, .BoxLevel = boxLevel,
                      .TrapType = trap, .Probability = probability, .Unlocked = unlocked});
  };
  add("Alice", 1, 3, "Gas", 40, true, 1);
  add("Alice", 1, 3, "Gas", 40, false, 3);
  add("Alice", 1, 3, "Gas", 101, true, 3);
  add("Alice", 1, 3, "Gas", -1, false, 1);
  add("Bob", 2, 5, "Pit", 101, true, 2); // hits only

  // Counted: the failures or disarms the row gives, if any; Rate: its failure or disarm rate.
  struct TCells {
    // A common shape for the three row types, so that one loop can compare them. An empty optional
    // means either that the row type has no such figure or that the row must give no value.
    std::int64_t Events, StatedEvents;
    std::optional<std::int64_t> Counted;
    std::optional<double> Rate, StatedMean;
  };
  struct Case {
    const char* name;
    TCells actual, expected;
  };
  const std::vector<TTrapTypeRow> types = statistics.ByTrapType();
  const std::vector<TChestLevelRow> levels = statistics.ByChestLevel();
  const std::vector<TOpenerRow> openers = statistics.ByOpener();
  ASSERT_EQ(types.size(), 2u);
  ASSERT_EQ(levels.size(), 2u);
  ASSERT_EQ(openers.size(), 2u);
  auto type = [](const TTrapTypeRow& r) { return TCells{r.Events, r.StatedEvents, r.Failed, r.FailureRate, r.StatedMean}; };
  auto level = [](const TChestLevelRow& r) { return TCells{r.Events, r.StatedEvents, {}, r.Observed, r.StatedMean}; };
  auto opener = [](const TOpenerRow& r) { return TCells{r.Events, r.StatedEvents, r.Disarmed, {}, r.StatedMean}; };
  // Alice's 8 events include 4 stated at 40 %, of which 1 was disarmed: 75 % failed, 25 %
  // disarmed. Counting her 3 disarmed hits and the negative would give 50 % for both. Bob's hits
  // leave nothing to divide by, so his counts are 0 and his rates and means are absent.
  const Case cases[] = {
      {"trap type with hits and a negative", type(types[0]), {8, 4, 3, 75, 40}},
      {"trap type with hits only", type(types[1]), {2, 0, 0, {}, {}}},
      {"chest level with hits and a negative", level(levels[0]), {8, 4, {}, 25, 40}},
      {"chest level with hits only", level(levels[1]), {2, 0, {}, {}, {}}},
      {"opener with hits and a negative", opener(openers[0]), {8, 4, 1, {}, 40}},
      {"opener with hits only", opener(openers[1]), {2, 0, 0, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual.Events, c.expected.Events);
    EXPECT_EQ(c.actual.StatedEvents, c.expected.StatedEvents);
    EXPECT_EQ(c.actual.Counted, c.expected.Counted);
    // Exact comparison works because 75, 25 and 40 have exact binary forms; two empty optionals
    // also compare equal.
    EXPECT_EQ(c.actual.Rate, c.expected.Rate);
    EXPECT_EQ(c.actual.StatedMean, c.expected.StatedMean);
  }
}

TEST(DisarmStatistics, EmptyGivesNoFigures) {
  const TDisarmStatistics statistics;
  EXPECT_EQ(statistics.AllBands().Events, 0);
  EXPECT_FALSE(statistics.AllBands().StatedMean);
  EXPECT_FALSE(statistics.BrierScore());
  EXPECT_EQ(statistics.Fit().Status, TFitStatus::TooFewEvents);
  EXPECT_TRUE(statistics.ByTrapType().empty());
}

// A 2⁴ design around a centre of trap level, dexterity, chest level and level, each point twice,
// once 1 above and once 1 below the plane p = b0 + 2 t + d − 3 c + l (b0 puts the centre at 50 %):
// the residuals are orthogonal to every term, so the fit is that plane, and with the centred terms
// orthogonal too each slope's variance is s² / Σ(x − x̄)². Centres far from zero leave normal
// equations of uncentred terms too ill-conditioned to solve.
TEST(DisarmStatistics, FitRecoversTheGeneratingPlane) {
  struct Case {
    const char* name;
    int trapLevel, dexterity, chestLevel, level;
  };
  const Case cases[] = {
      {"near zero", 10, 30, 5, 20},
      {"far from zero", 1000, 3000, 500, 2000},
      {"farther still", 3000, 9000, 1500, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Near zero this is 50 - 55 = -5. The slopes move p by at most 7 from the centre and the noise
    // by 1, so p stays within 42 to 58 and no design point is dropped as a hit or a negative.
    const int b0 = 50 - (2 * c.trapLevel + c.dexterity - 3 * c.chestLevel + c.level);
    TDisarmStatistics statistics;
    double sum = 0, squares = 0;
    for (int point = 0; point < 16; ++point)
      for (int noise : {-1, 1}) {
        // Each bit of point picks the high or low side of one term, so the 16 points cover every
        // combination once.
        const int t = c.trapLevel + (point & 1 ? 1 : -1), d = c.dexterity + (point & 2 ? 1 : -1),
                  b = c.chestLevel + (point & 4 ? 1 : -1), l = c.level + (point & 8 ? 1 : -1);
        const int p = b0 + 2 * t + d - 3 * b + l + noise;
        statistics.Add({.CharaName = "A", .ENo = 1, .Level = l, .TrapLevel = t, .Dexterity = d, .BoxLevel = b,
                        .TrapType = "Dart", .Probability = p, .Unlocked = p % 2 == 0});
        sum += p;
        squares += p * p;
      }
    // Left out: no status, a prediction hit, a negative probability.
    statistics.Add({.CharaName = "B", .ENo = 0, .Level = 1, .TrapLevel = 1, .Dexterity = 1, .BoxLevel = 1, .TrapType = "Dart", .Probability = 3});
    statistics.Add({.CharaName = "A", .ENo = 1, .Level = 1, .TrapLevel = 1, .Dexterity = 1, .BoxLevel = 1, .TrapType = "Dart", .Probability = 101});
    statistics.Add({.CharaName = "A", .ENo = 1, .Level = 1, .TrapLevel = 1, .Dexterity = 1, .BoxLevel = 1, .TrapType = "Dart", .Probability = -1});

    const TFitResult fit = statistics.Fit();
    ASSERT_EQ(fit.Status, TFitStatus::Fitted);
    EXPECT_EQ(fit.Events, 32);
    // In the order of the fit's terms: intercept, trap level, dexterity, chest level, level.
    const double expected[] = {double(b0), 2, 1, -3, 1};
    for (int i = 0; i < FitTermCount; ++i) EXPECT_NEAR(fit.Coefficients[i], expected[i], 1e-6) << i;
    // Five fitted terms leave 32 - 5 = 27 degrees of freedom.
    const double variance = 32.0 / (32 - 5); // 32 residuals of ±1
    EXPECT_NEAR(fit.ResidualSd, std::sqrt(variance), 1e-6);
    // Each term lies 1 from its centre in all 32 events, so Σ(x − x̄)² is 32.
    for (int i = 1; i < FitTermCount; ++i) EXPECT_NEAR(fit.StandardErrors[i], std::sqrt(variance / 32), 1e-6) << i;
    double meanSquares = 0;
    for (double mean : {c.trapLevel, c.dexterity, c.chestLevel, c.level}) meanSquares += mean * mean;
    // The intercept is the plane's value where every term is 0, so its error grows with the
    // distance of the centre from there: about 7.27 near zero and a hundred times that in the
    // second case, which is why the tolerance is relative.
    const double interceptError = std::sqrt(variance * (1.0 / 32 + meanSquares / 32));
    EXPECT_NEAR(fit.StandardErrors[0], interceptError, 1e-6 * interceptError);
    // The sum of squares about the mean, 512 here, of which the noise makes up 32: R² is 0.9375.
    const double total = squares - sum * sum / 32;
    ASSERT_TRUE(fit.RSquared);
    EXPECT_NEAR(*fit.RSquared, 1 - 32 / total, 1e-9);
  }
}

TEST(DisarmStatistics, FitNeedsMoreEventsThanTermsAndIndependentTerms) {
  struct Case {
    const char* name;
    int events;
    bool dexterityVaries;
    TFitStatus expected;
  };
  // Five events only equal the number of terms and leave no degree of freedom for the residuals. A
  // constant dexterity is a multiple of the intercept's column, so the two cannot be told apart.
  const Case cases[] = {
      {"five events", 5, true, TFitStatus::TooFewEvents},
      {"dexterity always the same", 40, false, TFitStatus::Singular},
      {"enough, all varying", 40, true, TFitStatus::Fitted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDisarmStatistics statistics;
    for (int i = 0; i < c.events; ++i)
      statistics.Add({.CharaName = "A", .ENo = 1, .Level = i % 3, .TrapLevel = i % 5, .Dexterity = c.dexterityVaries ? i % 7 : 4,
                      .BoxLevel = i % 2, .TrapType = "Dart", .Probability = (i * 37) % 101});
    const TFitResult fit = statistics.Fit();
    EXPECT_EQ(fit.Status, c.expected);
    for (int i = 0; i < FitTermCount; ++i) {
      // Holds for the unfitted cases too: a caller that reads the numbers without looking at
      // Status must not meet a NaN.
      EXPECT_FALSE(std::isnan(fit.Coefficients[i]));
      EXPECT_FALSE(std::isnan(fit.StandardErrors[i]));
    }
    EXPECT_FALSE(std::isnan(fit.ResidualSd));
  }
}

// Openers who keep one set of stats for the whole run give as many distinct points of trap level,
// dexterity and level as there are openers: three lie on a plane, so no slope can be told apart
// however many events there are (and the more there are, the more rounding hides that). A fourth
// opener off that plane makes the fit possible again.
TEST(DisarmStatistics, FitOfOpenersWithFixedStatsNeedsStatsOffOnePlane) {
  struct TOpenerStats {
    int level, trapLevel, dexterity;
  };
  struct Case {
    const char* name;
    std::vector<TOpenerStats> openers;
    TFitStatus expected;
  };
  // The openers in step lie on a single line, a stricter case than a plane. The sets far from zero
  // keep the last digit of each trap level, so they get the same probabilities as the near ones.
  const Case cases[] = {
      {"three openers", {{32, 6, 41}, {18, 3, 27}, {25, 9, 35}}, TFitStatus::Singular},
      {"three openers far from zero", {{3032, 606, 4041}, {3018, 603, 4027}, {3025, 609, 4035}}, TFitStatus::Singular},
      {"three openers in step", {{10, 5, 20}, {20, 10, 40}, {30, 15, 60}}, TFitStatus::Singular},
      {"four openers", {{32, 6, 41}, {18, 3, 27}, {25, 9, 35}, {40, 4, 30}}, TFitStatus::Fitted},
      {"four openers far from zero", {{3032, 606, 4041}, {3018, 603, 4027}, {3025, 609, 4035}, {3040, 604, 4030}},
       TFitStatus::Fitted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDisarmStatistics statistics;
    for (int i = 0; i < 30000; ++i) {
      const int who = i % static_cast<int>(c.openers.size());
      const TOpenerStats& o = c.openers[static_cast<std::size_t>(who)];
      // Chest level runs through 1 to 5 for each opener, as neither 3 nor 4 shares a factor with
      // 5. It therefore varies independently of the opener, and only the fixed stats can make the
      // fit singular.
      const int chestLevel = 1 + (i * 7) % 5;
      // Stays within 20 to 73 for these openers, so all 30000 events enter the fit.
      const int p = 40 + (o.trapLevel % 10) * 3 - 4 * chestLevel + (i * 13) % 11;
      statistics.Add({.CharaName = "A", .ENo = 1 + who, .Level = o.level, .TrapLevel = o.trapLevel,
                      .Dexterity = o.dexterity, .BoxLevel = chestLevel, .TrapType = "Dart", .Probability = p,
                      .Unlocked = i % 3 != 0});
    }
    const TFitResult fit = statistics.Fit();
    EXPECT_EQ(fit.Status, c.expected);
    // The number of events is reported for a singular fit as well.
    EXPECT_EQ(fit.Events, 30000);
    for (int i = 0; i < FitTermCount; ++i) {
      EXPECT_TRUE(std::isfinite(fit.Coefficients[i])) << i;
      EXPECT_TRUE(std::isfinite(fit.StandardErrors[i])) << i;
    }
  }
}

} // namespace
