/*
 * Gathers events one by one into counts and running sums, from which the tables, scores and a
 * linear fit are worked out on request. Adding an event sorts it by its stated probability: 0 to
 * 100 goes to a calibration band and the scores, anything higher counts as a prediction, and a
 * negative one is only tallied. Each event also enters its trap type, chest level and opener
 * groups. The events themselves are not kept, so a new figure needs its own running sum; the
 * queries change nothing and can be repeated between additions.
 */
#include "DisarmStatisticsUnit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t MaxStated = 100;

// The fit gives up when the smallest eigenvalue of the terms' correlation matrix is below this share
// of the largest (the centred, scaled terms then have a condition number above about 30,000): well
// above what rounding leaves of exactly dependent terms (under 1e-13 over a million events).
constexpr double RankTolerance = 1e-9;

// Every event raises Events, but only a stated 0 to 100 reaches the InRange counts and StatedSum.
// Means of StatedSum in mixed groups must therefore divide by InRange.
void Count(auto& group, bool unlocked, std::int32_t probability) {
  ++group.Events;
  if (unlocked) ++group.Disarmed;
  if (probability >= 0 && probability <= MaxStated) {
    ++group.InRange;
    if (unlocked) ++group.InRangeDisarmed;
    group.StatedSum += probability;
  }
}

std::optional<double> Mean(double sum, std::int64_t count) {
  if (count == 0) return std::nullopt;
  return sum / static_cast<double>(count);
}

// Returns 0 for an empty whole; PercentOf is the variant that reports no value instead.
double Percent(std::int64_t part, std::int64_t whole) {
  return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

std::optional<double> PercentOf(std::int64_t part, std::int64_t whole) {
  if (whole == 0) return std::nullopt;
  return Percent(part, whole);
}

} // namespace

// Needs at least one event, since it divides by the count; Calibrate returns early for an empty
// group. The centre is drawn from the observed share towards one half, more strongly the fewer the
// events.
std::pair<double, double> WilsonInterval(std::int64_t disarmed, std::int64_t events) {
  const double n = static_cast<double>(events);
  const double p = static_cast<double>(disarmed) / n;
  const double z2 = WilsonZ * WilsonZ;
  const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  const double half = WilsonZ / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  // Exact at the ends, where rounding would put a stated 100 % outside [x, 1] or print "-0.0".
  return {disarmed == 0 ? 0.0 : centre - half, disarmed == events ? 1.0 : centre + half};
}

void TDisarmStatistics::Add(const TDisarmEvent& event) {
  const std::int32_t p = event.Probability;
  ++Events;
  if (event.Unlocked) ++Disarmed;
  if (event.ENo >= 1) ++WithStatus;
  if (p > MaxStated) {
    Count(Predicted, event.Unlocked, p);
  } else if (p < 0) {
    ++Negative;
  } else {
    // 37 goes to band 3 and 99 to band 9, while 100 goes to the last band.
    Count(Bands[static_cast<std::size_t>(std::min(p / 10, CalibrationBandCount - 1))], event.Unlocked, p);
    const double fraction = p / 100.0;
    StatedFractionSum += fraction;
    const double error = fraction - (event.Unlocked ? 1.0 : 0.0);
    // A stated 80 % adds 0.04 when the chest was disarmed and 0.64 when it was not.
    BrierSum += error * error;
    if (event.ENo >= 1) {
      // Fit relies on this order: the four terms first, the stated probability last.
      const std::array<double, MomentCount> v{double(event.TrapLevel), double(event.Dexterity), double(event.BoxLevel),
                                              double(event.Level), double(p)};
      ++FitEvents;
      const double n = static_cast<double>(FitEvents);
      std::array<double, MomentCount> delta{};
      for (int i = 0; i < MomentCount; ++i) {
        // The difference is taken from the mean before this event; the factor (n - 1) / n below
        // depends on that.
        delta[i] = v[i] - FitMeans[i];
        FitMeans[i] += delta[i] / n;
      }
      // Runs after all differences are known, as each product pairs two of them. Values 10 and 20
      // give a difference of 10 at n = 2 and add 10 * 10 * 1 / 2 = 50, the sum of squares about
      // the mean 15. The first event adds nothing.
      for (int i = 0; i < MomentCount; ++i)
        for (int j = 0; j < MomentCount; ++j) FitComoments[i][j] += delta[i] * delta[j] * (n - 1) / n;
    }
  }
  Count(TrapTypes[std::string(event.TrapType)], event.Unlocked, p);
  Count(ChestLevels[event.BoxLevel], event.Unlocked, p);
  TOpener& opener = Openers[{std::string(event.CharaName), event.ENo}];
  Count(opener.Group, event.Unlocked, p);
  // Overwritten each time, so the order of Add calls decides which values remain.
  opener.Level = event.Level;
  opener.TrapLevel = event.TrapLevel;
  opener.Dexterity = event.Dexterity;
}

// Divides StatedSum by Events, so it suits only groups whose events all state 0 to 100, as the
// bands do.
TCalibrationRow TDisarmStatistics::Calibrate(const TGroup& group) {
  TCalibrationRow row;
  row.Events = group.Events;
  row.Disarmed = group.Disarmed;
  if (group.Events == 0) return row;
  const auto [low, high] = WilsonInterval(group.Disarmed, group.Events);
  const double mean = group.StatedSum / static_cast<double>(group.Events);
  row.StatedMean = mean;
  row.Observed = Percent(group.Disarmed, group.Events);
  row.WilsonLow = 100 * low;
  row.WilsonHigh = 100 * high;
  // The mean is a percentage and the bounds are fractions. A mean of 100 with every chest disarmed
  // meets the exact bound 1.0 and counts as inside.
  row.Outside = mean / 100 < low || mean / 100 > high;
  return row;
}

TCalibrationRow TDisarmStatistics::Band(int index) const { return Calibrate(Bands.at(static_cast<std::size_t>(index))); }

TCalibrationRow TDisarmStatistics::AllBands() const {
  TGroup all;
  for (const TGroup& band : Bands) {
    all.Events += band.Events;
    all.Disarmed += band.Disarmed;
    all.StatedSum += band.StatedSum;
  }
  return Calibrate(all);
}

std::optional<double> TDisarmStatistics::BrierScore() const {
  std::int64_t events = 0;
  for (const TGroup& band : Bands) events += band.Events;
  return Mean(BrierSum, events);
}

std::vector<TTrapTypeRow> TDisarmStatistics::ByTrapType() const {
  std::vector<TTrapTypeRow> rows;
  for (const auto& [type, group] : TrapTypes) {
    const std::int64_t failed = group.InRange - group.InRangeDisarmed;
    rows.push_back({type, group.Events, group.InRange, failed, PercentOf(failed, group.InRange),
                    Mean(group.StatedSum, group.InRange)});
  }
  // Stable, so that types with as many events stay in name order.
  std::stable_sort(rows.begin(), rows.end(), [](const TTrapTypeRow& a, const TTrapTypeRow& b) { return a.Events > b.Events; });
  return rows;
}

std::vector<TChestLevelRow> TDisarmStatistics::ByChestLevel() const {
  std::vector<TChestLevelRow> rows;
  for (const auto& [level, group] : ChestLevels)
    rows.push_back({level, group.Events, group.InRange, Mean(group.StatedSum, group.InRange),
                    PercentOf(group.InRangeDisarmed, group.InRange)});
  return rows;
}

std::vector<TOpenerRow> TDisarmStatistics::ByOpener() const {
  std::vector<TOpenerRow> rows;
  for (const auto& [key, opener] : Openers) {
    const TGroup& group = opener.Group;
    rows.push_back({key.first, key.second, group.Events, group.InRange, group.InRangeDisarmed,
                    Mean(group.StatedSum, group.InRange), opener.Level, opener.TrapLevel, opener.Dexterity});
  }
  return rows;
}

TFitResult TDisarmStatistics::Fit() const {
  TFitResult result;
  // Set before the early returns, so that the count can be shown without a fit.
  result.Events = FitEvents;
  // A residual variance needs more events than terms.
  if (FitEvents <= FitTermCount) return result;
  constexpr int Slopes = FitTermCount - 1;
  constexpr int Y = Slopes; // the stated probability's place among the moments
  using TMatrix = Eigen::Matrix<double, Slopes, Slopes>;
  using TVector = Eigen::Matrix<double, Slopes, 1>;
  // The centred terms, each scaled to unit length: their cross-products form a correlation matrix,
  // whose eigenvalues measure how independently the terms vary whatever their units and means.
  TVector scale;
  for (int i = 0; i < Slopes; ++i) {
    scale(i) = std::sqrt(FitComoments[i][i]);
    // A term that never changes cannot be told from the intercept.
    if (!(scale(i) > 0)) {
      result.Status = TFitStatus::Singular;
      return result;
    }
  }
  TMatrix correlation;
  TVector xy, means;
  for (int i = 0; i < Slopes; ++i) {
    for (int j = 0; j < Slopes; ++j) correlation(i, j) = FitComoments[i][j] / (scale(i) * scale(j));
    xy(i) = FitComoments[i][Y] / scale(i);
    means(i) = FitMeans[i] / scale(i);
  }
  const Eigen::SelfAdjointEigenSolver<TMatrix> eigen(correlation);
  const TVector values = eigen.eigenvalues(); // ascending
  // Written as a negated comparison so that NaN is refused too.
  if (eigen.info() != Eigen::Success || !(values(0) > RankTolerance * values(Slopes - 1))) {
    result.Status = TFitStatus::Singular;
    return result;
  }
  // The inverse is rebuilt from the decomposition; the check above rules out division by a zero
  // eigenvalue.
  const TMatrix inverse = eigen.eigenvectors() * values.cwiseInverse().asDiagonal() * eigen.eigenvectors().transpose();
  const TVector scaledSlopes = inverse * xy;
  const double n = static_cast<double>(FitEvents);
  const double total = FitComoments[Y][Y];
  // Rounding may leave a tiny negative.
  const double residual = std::max(0.0, total - scaledSlopes.dot(xy));
  // The early return for few events keeps this divisor at 1 or more.
  const double variance = residual / (n - FitTermCount);
  double intercept = FitMeans[Y];
  for (int i = 0; i < Slopes; ++i) {
    const double slope = scaledSlopes(i) / scale(i);
    // The fitted plane passes through the means of all variables, which fixes the intercept.
    intercept -= slope * FitMeans[i];
    result.Coefficients[i + 1] = slope;
    result.StandardErrors[i + 1] = std::sqrt(std::max(0.0, variance * inverse(i, i))) / scale(i);
  }
  result.Coefficients[0] = intercept;
  // Adds the uncertainty of the mean, 1 / n, to that of the slopes carried from the means back to
  // zero.
  result.StandardErrors[0] = std::sqrt(std::max(0.0, variance * (1 / n + means.dot(inverse * means))));
  result.Status = TFitStatus::Fitted;
  if (total > 0) result.RSquared = std::clamp(1 - residual / total, 0.0, 1.0);
  result.ResidualSd = std::sqrt(variance);
  return result;
}
