#pragma once
// The separator bytes of control lines: US between fields, RS before each
// record, GS between nested items such as the events of a reply.

namespace florn::protocol {

inline constexpr char kUnitSeparator = '\x1f';
inline constexpr char kRecordSeparator = '\x1e';
inline constexpr char kGroupSeparator = '\x1d';

}  // namespace florn::protocol
