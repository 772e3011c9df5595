#pragma once
// The separator bytes of control lines: US between fields, RS before each
// record, GS between nested items such as the events of a reply.

namespace florn::protocol {

inline constexpr char kUnitSeparator = '\x1f';
inline constexpr char kRecordSeparator = '\x1e';
inline constexpr char kGroupSeparator = '\x1d';

// The short names the codecs build and cut their lines with.
inline constexpr char US = kUnitSeparator;
inline constexpr char RS = kRecordSeparator;
inline constexpr char GS = kGroupSeparator;

}  // namespace florn::protocol
