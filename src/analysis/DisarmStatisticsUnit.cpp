#include "DisarmStatisticsUnit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t MaxStated = 100;

void Count(auto& group, bool unlocked, std::int32_t probability) {
  ++group.Events;
  if (unlocked) ++group.Disarmed;
  if (probability >= 0 && probability <= MaxStated) {
    ++group.InRange;
    group.StatedSum += probability;
  }
}

std::optional<double> Mean(double sum, std::int64_t count) {
  if (count == 0) return std::nullopt;
  return sum / static_cast<double>(count);
}

double Percent(std::int64_t part, std::int64_t whole) {
  return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

} // namespace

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
    Count(Bands[static_cast<std::size_t>(std::min(p / 10, CalibrationBandCount - 1))], event.Unlocked, p);
    const double fraction = p / 100.0;
    StatedFractionSum += fraction;
    const double error = fraction - (event.Unlocked ? 1.0 : 0.0);
    BrierSum += error * error;
    if (event.ENo >= 1) {
      const std::array<double, FitTermCount> x{1.0, double(event.TrapLevel), double(event.Dexterity),
                                               double(event.BoxLevel), double(event.Level)};
      for (int i = 0; i < FitTermCount; ++i) {
        for (int j = 0; j < FitTermCount; ++j) XtX[i][j] += x[i] * x[j];
        Xty[i] += x[i] * p;
      }
      Yty += double(p) * p;
      ++FitEvents;
    }
  }
  Count(TrapTypes[std::string(event.TrapType)], event.Unlocked, p);
  Count(ChestLevels[event.BoxLevel], event.Unlocked, p);
  TOpener& opener = Openers[{std::string(event.CharaName), event.ENo}];
  Count(opener.Group, event.Unlocked, p);
  opener.Level = event.Level;
  opener.TrapLevel = event.TrapLevel;
  opener.Dexterity = event.Dexterity;
}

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
  for (const auto& [type, group] : TrapTypes)
    rows.push_back({type, group.Events, group.Events - group.Disarmed, Percent(group.Events - group.Disarmed, group.Events),
                    Mean(group.StatedSum, group.InRange)});
  // Stable, so that types with as many events stay in name order.
  std::stable_sort(rows.begin(), rows.end(), [](const TTrapTypeRow& a, const TTrapTypeRow& b) { return a.Events > b.Events; });
  return rows;
}

std::vector<TChestLevelRow> TDisarmStatistics::ByChestLevel() const {
  std::vector<TChestLevelRow> rows;
  for (const auto& [level, group] : ChestLevels)
    rows.push_back({level, group.Events, Mean(group.StatedSum, group.InRange), Percent(group.Disarmed, group.Events)});
  return rows;
}

std::vector<TOpenerRow> TDisarmStatistics::ByOpener() const {
  std::vector<TOpenerRow> rows;
  for (const auto& [key, opener] : Openers)
    rows.push_back({key.first, key.second, opener.Group.Events, opener.Group.Disarmed,
                    Mean(opener.Group.StatedSum, opener.Group.InRange), opener.Level, opener.TrapLevel, opener.Dexterity});
  return rows;
}

TFitResult TDisarmStatistics::Fit() const {
  TFitResult result;
  result.Events = FitEvents;
  // A residual variance needs more events than terms.
  if (FitEvents <= FitTermCount) return result;
  using TMatrix = Eigen::Matrix<double, FitTermCount, FitTermCount>;
  using TVector = Eigen::Matrix<double, FitTermCount, 1>;
  TMatrix a;
  TVector b;
  for (int i = 0; i < FitTermCount; ++i) {
    b(i) = Xty[i];
    for (int j = 0; j < FitTermCount; ++j) a(i, j) = XtX[i][j];
  }
  const Eigen::ColPivHouseholderQR<TMatrix> qr(a);
  if (qr.rank() < FitTermCount) {
    result.Status = TFitStatus::Singular;
    return result;
  }
  const TVector beta = qr.solve(b);
  const TMatrix inverse = qr.inverse();
  const double n = static_cast<double>(FitEvents);
  // Sums of squares from the normal equations; rounding may leave a tiny negative.
  const double residual = std::max(0.0, Yty - beta.dot(b));
  const double total = std::max(0.0, Yty - Xty[0] * Xty[0] / n);
  const double variance = residual / (n - FitTermCount);
  result.Status = TFitStatus::Fitted;
  for (int i = 0; i < FitTermCount; ++i) {
    result.Coefficients[i] = beta(i);
    result.StandardErrors[i] = std::sqrt(std::max(0.0, variance * inverse(i, i)));
  }
  if (total > 0) result.RSquared = std::clamp(1 - residual / total, 0.0, 1.0);
  result.ResidualSd = std::sqrt(variance);
  return result;
}
