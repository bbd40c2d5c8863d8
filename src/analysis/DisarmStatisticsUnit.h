// Disarm statistics: a TDisarmStatistics is fed the events that an analysis run writes, one at a
// time, and keeps only sums per probability band, trap type, chest level and opener, so that its
// memory does not grow with the number of events. Calibration (Wilson intervals), the Brier
// score and a least-squares fit of the stated probability are derived from those sums on
// demand. Texts (names, trap types) stay CP932.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One event as its output line gives it: the status is the one the line carries.
struct TDisarmEvent {
  std::string_view CharaName;
  std::int32_t ENo = 0;
  std::int32_t Level = 0;
  std::int32_t TrapLevel = 0;
  std::int32_t Dexterity = 0;
  std::int32_t BoxLevel = 0;
  std::string_view TrapType;
  std::int32_t Probability = 0; // above 100: a prediction hit
  bool Unlocked = false;
};

// The calibration of one group of events with a stated probability from 0 to 100.
struct TCalibrationRow {
  std::int64_t Events = 0;
  std::int64_t Disarmed = 0;
  // Empty without events. Percentages from 0 to 100.
  std::optional<double> StatedMean;
  std::optional<double> Observed;
  std::optional<double> WilsonLow;
  std::optional<double> WilsonHigh;
  std::optional<bool> Outside; // the stated mean lies outside the Wilson interval
};

// Group rows: Events counts every event of the group; the other cells are taken over the events
// with a stated probability from 0 to 100 only (StatedEvents: no prediction hits, no out-of-range
// values), so that a rate and the stated mean beside it describe the same events.
struct TTrapTypeRow {
  std::string TrapType;
  std::int64_t Events = 0;
  std::int64_t StatedEvents = 0;
  std::int64_t Failed = 0;
  std::optional<double> FailureRate; // percent; empty without stated events
  std::optional<double> StatedMean;
};

struct TChestLevelRow {
  std::int32_t BoxLevel = 0;
  std::int64_t Events = 0;
  std::int64_t StatedEvents = 0;
  std::optional<double> StatedMean;
  std::optional<double> Observed; // percent disarmed
};

struct TOpenerRow {
  std::string Name;
  std::int32_t ENo = 0;
  std::int64_t Events = 0;
  std::int64_t StatedEvents = 0;
  std::int64_t Disarmed = 0;
  std::optional<double> StatedMean;
  std::int32_t LastLevel = 0;
  std::int32_t LastTrapLevel = 0;
  std::int32_t LastDexterity = 0;
};

// Stated probability = b0 + b1 trap level + b2 dexterity + b3 chest level + b4 character level.
// Singular: the terms do not vary independently (say, every opener keeps one set of stats), so no
// coefficient can be told apart; the front ends show it as they show TooFewEvents.
enum class TFitStatus { Fitted, TooFewEvents, Singular };
inline constexpr int FitTermCount = 5; // intercept, trap level, dexterity, chest level, level

struct TFitResult {
  TFitStatus Status = TFitStatus::TooFewEvents;
  std::int64_t Events = 0;
  std::array<double, FitTermCount> Coefficients{};
  std::array<double, FitTermCount> StandardErrors{};
  std::optional<double> RSquared; // empty when every stated probability is the same
  double ResidualSd = 0;
};

inline constexpr int CalibrationBandCount = 11; // 0-9, ..., 90-99, 100
inline constexpr double WilsonZ = 1.959964;

// The 95 % Wilson score interval of disarmed / events, as fractions; events > 0.
std::pair<double, double> WilsonInterval(std::int64_t disarmed, std::int64_t events);

class TDisarmStatistics {
public:
  void AddResultFile() { ++ResultFiles; }
  void Add(const TDisarmEvent& event);

  std::int64_t ResultFileCount() const { return ResultFiles; }
  std::int64_t EventCount() const { return Events; }
  std::int64_t EventsWithStatus() const { return WithStatus; }
  std::int64_t PredictionHits() const { return Predicted.Events; }
  std::int64_t PredictionHitsDisarmed() const { return Predicted.Disarmed; }
  std::int64_t DisarmedCount() const { return Disarmed; }
  std::int64_t FailedCount() const { return Events - Disarmed; }
  std::int64_t OutOfRange() const { return Negative; }

  TCalibrationRow Band(int index) const; // 0 to CalibrationBandCount - 1
  TCalibrationRow AllBands() const;
  double ExpectedDisarms() const { return StatedFractionSum; } // sum of p / 100
  std::optional<double> BrierScore() const;

  std::vector<TTrapTypeRow> ByTrapType() const; // most events first
  std::vector<TChestLevelRow> ByChestLevel() const; // lowest level first
  std::vector<TOpenerRow> ByOpener() const; // by name, then ENo
  TFitResult Fit() const;

private:
  struct TGroup {
    std::int64_t Events = 0;
    std::int64_t Disarmed = 0;
    std::int64_t InRange = 0; // events with 0 <= p <= 100
    std::int64_t InRangeDisarmed = 0;
    double StatedSum = 0; // over those
  };
  struct TOpener {
    TGroup Group;
    std::int32_t Level = 0;
    std::int32_t TrapLevel = 0;
    std::int32_t Dexterity = 0;
  };

  static TCalibrationRow Calibrate(const TGroup& group);

  std::int64_t ResultFiles = 0;
  std::int64_t Events = 0;
  std::int64_t WithStatus = 0;
  std::int64_t Disarmed = 0;
  std::int64_t Negative = 0;
  TGroup Predicted;
  std::array<TGroup, CalibrationBandCount> Bands{};
  double StatedFractionSum = 0;
  double BrierSum = 0;
  std::map<std::string, TGroup> TrapTypes;
  std::map<std::int32_t, TGroup> ChestLevels;
  std::map<std::pair<std::string, std::int32_t>, TOpener> Openers;
  // The fit's terms other than the intercept, then the stated probability: their means and centred
  // cross-products over the events with a status, updated one event at a time (Welford), so that
  // terms far from zero keep their precision.
  static constexpr int MomentCount = (FitTermCount - 1) + 1;
  std::array<double, MomentCount> FitMeans{};
  std::array<std::array<double, MomentCount>, MomentCount> FitComoments{};
  std::int64_t FitEvents = 0;
};
