/*
 * Reads records from a source under a type-erased description, so one body of code serves every
 * record type. make_record_data builds that description once: a shape for matching and messages,
 * plus the member slots, both in declaration order. read_record picks the object or array form
 * from the next value, and the form's loop calls back with a member's index. That index ties
 * everything together: it selects the name and presence in the shape and the slot whose reader
 * writes the field.
 */
#include "base/json/record.hpp"

#include "base/json/tree_source.hpp"
#include "base/text/format.hpp"

namespace florn::json::internal {

namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// The flattened slot is passed over because its name is empty, and an input member named "" would
// otherwise match it.
std::size_t find_member(const RecordShape& shape, std::string_view name) {
  for (std::size_t i = 0; i < shape.names.size(); ++i) {
    if (shape.presence[i] != Presence::Flattened && shape.names[i] == name) return i;
  }
  return kNotFound;
}

Status read_object_members(Source& in, const RecordShape& shape,
                           FunctionRef<Status(std::size_t, Source&)> member, FunctionRef<Status()> check) {
  std::vector<unsigned char> seen(shape.names.size(), 0);
  Value::Object rest;
  while (true) {
    auto key = in.next_key();
    if (!key) return std::unexpected(std::move(key).error());
    if (!*key) break;
    const std::size_t index = find_member(shape, **key);
    if (index == kNotFound) {
      if (shape.flattened >= 0) {
        // The name is copied before the source reads on, so it does not depend on the key's
        // storage.
        std::string name(**key);
        auto content = in.buffer();
        if (!content) return std::unexpected(std::move(content).error());
        rest.push_back({std::move(name), std::move(content->root())});
        continue;
      }
      if (shape.deny_unknown) {
        // Reached only when no member is flattened: a flattened member takes unknown names even if
        // deny_unknown is set.
        std::vector<std::string_view> names = shape.names;
        return std::unexpected(Error::unknown_field(**key, names));
      }
      if (auto skipped = in.skip(); !skipped) return skipped;
      continue;
    }
    // A repeat is refused before its value is read, so the first value is not overwritten.
    if (seen[index]) return std::unexpected(Error::duplicate_field(shape.names[index]));
    seen[index] = 1;
    if (auto read = member(index, in); !read) return read;
  }
  for (std::size_t i = 0; i < shape.names.size(); ++i) {
    if (seen[i]) continue;
    switch (shape.presence[i]) {
      case Presence::Required:
        return std::unexpected(Error::missing_field(shape.names[i]));
      case Presence::Optional:
      case Presence::Defaulted:
        break;
      // find_member never returns this index, so it is never marked seen and its reader runs even
      // when nothing was collected, on an empty object. The collected members are moved out here,
      // which leaves them for one flattened member only.
      case Presence::Flattened: {
        const Buffered content(Value::object_in_order(std::move(rest)));
        TreeSource source(content, in.null_word());
        if (auto read = member(i, source); !read) return read;
        break;
      }
    }
  }
  return check();
}

Status read_array_members(Source& in, const RecordShape& shape,
                          FunctionRef<Status(std::size_t, Source&)> member, FunctionRef<Status()> check) {
  for (std::size_t i = 0; i < shape.names.size(); ++i) {
    auto more = in.next_element();
    if (!more) return std::unexpected(std::move(more).error());
    if (*more) {
      if (auto read = member(i, in); !read) return read;
      continue;
    }
    // The array ended: defaulted members keep their defaults; the first
    // member that needs its element names its position.
    for (std::size_t j = i; j < shape.names.size(); ++j) {
      // Optional members need their element here, unlike in the object form. With required,
      // defaulted, optional, defaulted and one element given, i is 1, the defaulted member passes,
      // and the error carries length 2.
      if (shape.presence[j] != Presence::Defaulted) {
        return std::unexpected(Error::invalid_length(j, shape.expected_length));
      }
    }
    break;
  }
  // Elements beyond the last member are not looked at here; they are left to leave_array, after
  // the check has run.
  return check();
}

}  // namespace

RecordShape make_record_shape(std::string_view name, std::vector<std::string_view> names,
                              std::vector<Presence> presence, const RecordOptions& options) {
  RecordShape shape;
  const std::string_view kind = options.variant ? "struct variant" : "struct";
  std::size_t count = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (presence[i] == Presence::Flattened) {
      shape.flattened = static_cast<std::ptrdiff_t>(i);
    } else {
      ++count;
    }
  }
  shape.expected = fmt::format("{} {}", kind, name);
  // The count leaves out a flattened member, and one member gives "1 element" without the s.
  shape.expected_length =
      fmt::format("{} {} with {} element{}", kind, name, count, count == 1 ? "" : "s");
  shape.names = std::move(names);
  shape.presence = std::move(presence);
  // Array elements carry no names to sort into a flattened member, so having one turns this form
  // off.
  shape.array_form = options.array_form && shape.flattened < 0;
  shape.deny_unknown = options.deny_unknown;
  shape.null_word = options.null_word;
  return shape;
}

Status read_record(Source& in, const RecordShape& shape, FunctionRef<Status(std::size_t, Source&)> member,
                   FunctionRef<Status()> check) {
  ScopedNullWord word(in, shape.null_word);
  auto peeked = in.peek();
  if (!peeked) return std::unexpected(std::move(peeked).error());
  if (*peeked == Shape::Object) {
    if (auto entered = in.enter_object(); !entered) return entered;
    // Each successful enter is matched by one abandon on failure or one leave on success. The
    // check runs inside the body, so its error is located like a member's.
    if (auto body = read_object_members(in, shape, member, check); !body) {
      in.abandon_object();
      return std::unexpected(in.locate(std::move(body).error()));
    }
    return in.leave_object();
  }
  if (*peeked == Shape::Array && shape.array_form) {
    if (auto entered = in.enter_array(); !entered) return entered;
    if (auto body = read_array_members(in, shape, member, check); !body) {
      in.abandon_array();
      return std::unexpected(in.locate(std::move(body).error()));
    }
    return in.leave_array();
  }
  // An array also ends here when the shape has no array form.
  return std::unexpected(in.invalid_type(shape.expected));
}

// The names are kept as views, so their text must outlive the data, as literals do.
std::shared_ptr<const RecordData> make_record_data(std::string_view name, std::vector<MemberSlot> members,
                                                   const RecordOptions& options, RecordCheck check) {
  std::vector<std::string_view> names;
  std::vector<Presence> presence;
  names.reserve(members.size());
  presence.reserve(members.size());
  for (const MemberSlot& member : members) {
    names.push_back(member.name);
    presence.push_back(member.presence);
  }
  auto data = std::make_shared<RecordData>();
  data->shape = make_record_shape(name, std::move(names), std::move(presence), options);
  data->members = std::move(members);
  data->check = std::move(check);
  return data;
}

// The offsets are bytes from the start of the record, so out must point to the type they were
// taken from. On failure, fields already read stay written.
Status read_record(Source& in, const RecordData& data, void* out) {
  auto* const record = static_cast<unsigned char*>(out);
  return read_record(
      in, data.shape,
      [&](std::size_t index, Source& source) {
        const MemberSlot& member = data.members[index];
        return member.read(source, record + member.offset);
      },
      [&]() -> Status { return data.check ? data.check(out) : Status{}; });
}

}  // namespace florn::json::internal
