/*
 * Feeds argument lists to parseArgs and compares the whole result, a variant that holds either the
 * parsed Options or a UsageError with its message. One test walks a table of accepted command
 * lines, the other a table of rejected ones. Rows do not depend on each other, so a new rule for
 * the command line needs only a new row in the table it belongs to.
 */
#include "cli_args.hpp"

#include <gtest/gtest.h>

namespace clarvo::cli {
namespace {

struct Case {
  std::vector<std::string> args;
  // Compared as a whole, so a flag the parser sets by mistake fails the row too. Trailing fields
  // that a row leaves out take the defaults of Options.
  Options expected;
};

// The last three values of a row, where given, are thorough, orientation kept and verify:
// `--thorough` alone gives true, true, because the orientation is kept by default. An expected
// `{}` is a default Options, which is what a request for help gives, even after an unknown option
// such as `--bogus`.
TEST(ParseArgs, AcceptsEachCommandWithItsOptionsAnywhere) {
  const Case cases[] = {
      {{"inspect", "a.jpg"}, {Command::inspect, StripMode::copy, false, {"a.jpg"}}},
      {{"inspect", "--json", "a.jpg", "b"}, {Command::inspect, StripMode::copy, true, {"a.jpg", "b"}}},
      {{"inspect", "a.jpg", "--json"}, {Command::inspect, StripMode::copy, true, {"a.jpg"}}},
      {{"strip", "a.jpg"}, {Command::strip, StripMode::copy, false, {"a.jpg"}}},
      {{"strip", "--in-place", "a.jpg"}, {Command::strip, StripMode::inPlace, false, {"a.jpg"}}},
      {{"strip", "--copy", "--json", "d"}, {Command::strip, StripMode::copy, true, {"d"}}},
      {{"strip", "--in-place", "--in-place", "d"}, {Command::strip, StripMode::inPlace, false, {"d"}}},
      // After "--" everything is a path, options and help included; a lone "-" is a name.
      {{"strip", "--", "--in-place", "-h"}, {Command::strip, StripMode::copy, false, {"--in-place", "-h"}}},
      {{"inspect", "-"}, {Command::inspect, StripMode::copy, false, {"-"}}},
      {{"help"}, {Command::help, StripMode::copy, false, {}}},
      {{"strip", "--thorough", "a.jpg"}, {Command::strip, StripMode::copy, false, {"a.jpg"}, true, true}},
      {{"strip", "--keep-orientation", "--in-place", "--thorough", "a.jpg"},
       {Command::strip, StripMode::inPlace, false, {"a.jpg"}, true, true}},
      // The orientation stays unless dropped; the last of the two words wins.
      {{"strip", "--drop-orientation", "a.jpg"},
       {Command::strip, StripMode::copy, false, {"a.jpg"}, false, false}},
      {{"strip", "--drop-orientation", "--keep-orientation", "a.jpg"},
       {Command::strip, StripMode::copy, false, {"a.jpg"}, false, true}},
      {{"strip", "--verify", "a.jpg"},
       {Command::strip, StripMode::copy, false, {"a.jpg"}, false, true, true}},
      {{"--help"}, {}},
      {{"strip", "--bogus", "-h"}, {}},
      {{"--version"}, {Command::version, StripMode::copy, false, {}}},
      {{"strip", "--bogus", "--version"}, {Command::version, StripMode::copy, false, {}}},
      {{"--version", "--help"}, {}},
  };
  for (const Case& c : cases) {
    const ParsedArgs parsed = parseArgs(c.args);
    // ASSERT, because std::get would throw on a variant that holds a UsageError. The message calls
    // front(), so a row in this table needs at least one argument.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << c.args.front() << " " << c.args.size();
    EXPECT_EQ(std::get<Options>(parsed), c.expected) << c.args.front() << " " << c.args.size();
  }
}

TEST(ParseArgs, RejectsMisuseWithAReason) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "no command given"},
      {{"clean", "a.jpg"}, "unknown command 'clean'"},
      {{"--json", "a.jpg"}, "unknown command '--json'"},
      {{"inspect"}, "no photo or folder given"},
      {{"strip", "--json"}, "no photo or folder given"},
      {{"inspect", "--in-place", "a.jpg"}, "unknown option '--in-place' for inspect"},
      {{"inspect", "--copy", "a.jpg"}, "unknown option '--copy' for inspect"},
      {{"inspect", "--thorough", "a.jpg"}, "unknown option '--thorough' for inspect"},
      {{"inspect", "--keep-orientation", "a.jpg"}, "unknown option '--keep-orientation' for inspect"},
      {{"inspect", "--verify", "a.jpg"}, "unknown option '--verify' for inspect"},
      {{"strip", "-x", "a.jpg"}, "unknown option '-x' for strip"},
      {{"strip", "--copy", "--in-place", "a.jpg"}, "--copy and --in-place cannot be combined"},
  };
  // One row has no arguments at all, so a failure is labelled by its expected message and not by
  // front().
  for (const auto& [args, message] : cases) {
    const ParsedArgs parsed = parseArgs(args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << message;
    EXPECT_EQ(std::get<UsageError>(parsed).message, message);
  }
}

}  // namespace
}  // namespace clarvo::cli
