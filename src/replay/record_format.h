// The record of a run: what the game observed from outside, in order, as text a person can read
// and a diff can show. The first line names the format and the engine:
//
//   zododuri-record 1 engine 0.2.0
//   start 36000                      the host's clock when the run began, in seconds
//   option --start "X.MAP",A,1,2     an option that changed the run, which a replay takes over
//   file 1234 5e0c2a91 DATA\X.DAT    a data file read whole: its size, CRC-32 and DOS path
//   clock 659016                     a clock reading in ticks after midnight ...
//   clock +1*3                       ... or relative to the reading before; *N: N equal readings
//   key none*250                     key polls: none, or a key named as in an input script
//   end 0 after 2 waits              the run ended with this status, inside the third host wait
//                                    after the last step (or at the next step, if it came first)
//
// Lines starting with # are comments. Runs of equal readings are folded, a thousand at most a
// line, so that a killed process loses little of a long wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int kRecordFormat = 1;
// The most equal readings one line folds ("key none*1000"); a record with more is malformed.
constexpr long long kMostReadingsALine = 1000;

// An option of the command line that changes what the game does (--start, --slot), as the
// record holds it: the option's name and its value as given.
struct RunOption {
  std::string name;
  std::string value;
  bool operator==(const RunOption&) const = default;
};
// The engine's version, as the record's first line names it.
constexpr const char* kEngineVersion = ZODO_VERSION;

// The record's first line for this engine.
std::string RecordHeader();
// A key text's name in a record ("none" for no key); KeyFromRecordName reverses it.
std::string RecordKeyName(const std::string& keyText);
std::optional<std::string> KeyFromRecordName(const std::string& name);
// A DOS path as one line of text: control bytes, bytes above 126 and a backslash before an
// "x" are written as \xNN.
std::string RecordPathText(const std::string& dosPath);
// A file's size and CRC-32 as the record writes them ("1234 5e0c2a91").
std::string FileFingerprint(const std::vector<std::uint8_t>& bytes);
